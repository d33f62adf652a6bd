#!/usr/bin/env bash
# Checks that every C++ file is laid out as .clang-format says. Prints each
# place that differs and exits non-zero when there is one; scripts/format.sh
# applies the layout. CLANG_FORMAT names another clang-format binary.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" > /dev/null; then
  echo "format-check: $clang_format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
scripts/cpp-files.sh | xargs -d '\n' "$clang_format" --dry-run --Werror
echo "format-check: every file is formatted"
