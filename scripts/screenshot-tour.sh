#!/usr/bin/env bash
# Makes the pictures of the README's tour into docs/screenshots/: the example
# projects are written into the RAM-project folder of a scratch home (where the
# virtual projects look for their sources), twr_screenshot_tour opens them in
# the main window under a virtual X server (Xvfb) with private settings, and
# each picture is stored as a small 64-colour PNG. Anyone can run it again:
#
#   scripts/screenshot-tour.sh [BUILD-DIR]     (default: build)
#
# The build directory must be configured (see DEVELOPERS.md); the two programs
# are built here when missing or out of date.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/screenshots"

if ! command -v xvfb-run >/dev/null || ! command -v xauth >/dev/null || ! command -v convert >/dev/null; then
  "$root/scripts/install-deps.sh"
fi

cmake --build "$build" --target twr_make_examples twr_screenshot_tour

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
examples="$scratch/home/Tonewright/RAP"
mkdir -p "$scratch/home/.config" "$scratch/run" "$scratch/tmp" "$examples" "$scratch/shots" "$out"
chmod 700 "$scratch/run"

"$build/twr_make_examples" "$examples"

HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_RUNTIME_DIR="$scratch/run" TMPDIR="$scratch/tmp" \
  QT_QPA_PLATFORM=xcb \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24 -nolisten tcp" \
  "$build/twr_screenshot_tour" "$examples" "$scratch/shots"

for shot in "$scratch"/shots/*.png; do
  convert "$shot" -strip -colors 64 "PNG8:$out/$(basename "$shot")"
done
ls -l "$out"
