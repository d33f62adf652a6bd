#!/usr/bin/env bash
# Lays out every C++ file as .clang-format says, in place (the counterpart of
# scripts/format-check.sh). CLANG_FORMAT names another clang-format binary.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" > /dev/null; then
  echo "format: $clang_format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
scripts/cpp-files.sh | xargs -d '\n' "$clang_format" -i
