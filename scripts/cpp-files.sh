#!/usr/bin/env bash
# Prints the repository's C++ sources and headers, one a line, relative to
# the repository's top: the files the format check and scripts/format.sh
# look at. Build directories are never included.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
else
  find src tools installer tests bench fuzz -name '*.cpp' -o -name '*.h' | sort
fi
