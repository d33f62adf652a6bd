#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source file of
# src/ (the engine and the GUI) and tools/ (twrtool and the build tools), in
# parallel, through the compilation database of a configured build
# directory. Any finding fails the run.
#   scripts/tidy-check.sh [BUILD_DIR] [JOBS]     (defaults: build, all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
runner=${RUN_CLANG_TIDY:-run-clang-tidy}
if ! command -v "$runner" > /dev/null; then
  echo "tidy-check: $runner is not installed (scripts/install-deps.sh installs clang-tidy)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy-check: $build/compile_commands.json is missing; configure $build first" >&2
  exit 1
fi
root=$(pwd | sed 's/[][\.*^$+?(){}|]/\\&/g')
files="^$root/(src|tools)/.*\.cpp$"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$runner" -p "$build" -j "$jobs" -quiet "$files" > "$log" 2>&1 || status=$?
# Only the findings: clang-tidy's per-file "N warnings generated" counts and
# the notes about suppressed warnings in system headers are left out.
sed -E 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^clang-tidy(-[0-9]+)? ' || true
if [ "$status" -ne 0 ]; then
  echo "tidy-check: clang-tidy reported findings" >&2
  exit 1
fi
echo "tidy-check: no findings"
