#!/bin/sh
# Import speed: twrtool converting a one-hour stereo 16-bit 44.1 kHz WAV into
# a RAM project file (import with graphic data, then the save), against sox
# converting the same file to raw samples in the same run.
#   bench/bench_import.sh BUILD_DIR [SECONDS]
# Builds nothing; BUILD_DIR must hold twrtool. Prints both times and the
# ratio twrtool / sox (goal: at most 1.0).
set -eu
if [ $# -lt 1 ] || [ ! -x "$1/twrtool" ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]  (BUILD_DIR/twrtool must exist)" >&2
    exit 2
fi
TWRTOOL=$(cd "$1" && pwd)/twrtool
DURATION=${2:-3600}
command -v sox > /dev/null || { echo "sox is needed" >&2; exit 2; }

WORK=$(mktemp -d "${BENCH_TMPDIR:-/tmp}/twr-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config" "$WORK/home"

echo "making a ${DURATION} s stereo 16-bit 44.1 kHz WAV ..."
sox -D -n -r 44100 -c 2 -b 16 "$WORK/in.wav" synth "$DURATION" sine 200-2000 sine 330 gain -3
ls -l "$WORK/in.wav" | awk '{ printf "input: %.1f MB\n", $5 / 1048576 }'
# Both readers start from a file in the page cache.
cat "$WORK/in.wav" > /dev/null

now() { date +%s.%N; }

start=$(now)
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" convert "$WORK/in.wav" "$WORK/out.rap"
twr=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')
rm -f "$WORK/out.rap"

start=$(now)
sox "$WORK/in.wav" -t raw "$WORK/out.raw"
soxtime=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

printf 'twrtool convert in.wav out.rap: %.3f s\n' "$twr"
printf 'sox in.wav -t raw out.raw:      %.3f s\n' "$soxtime"
awk -v a="$twr" -v b="$soxtime" 'BEGIN { printf "ratio twrtool / sox:            %.3f\n", a / b }' 
