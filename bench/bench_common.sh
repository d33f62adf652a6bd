# Shared set-up of the end-to-end benchmark scripts (sourced, not run):
# checks the arguments, makes a stereo 16-bit 44.1 kHz test WAV of DURATION
# seconds in a scratch folder and defines the timing helpers.
#   Needs: DEFAULT_DURATION set by the caller; "$@" the script's arguments.
#   Gives: TWRTOOL, DURATION, RATE, WORK (with in.wav, config/, home/),
#          LENGTH (frames), timed CMD... (seconds, with a sync on both sides
#          so that outputs are on disk) and best (the smallest of its input).
if [ $# -lt 1 ] || [ ! -x "$1/twrtool" ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]  (BUILD_DIR/twrtool must exist)" >&2
    exit 2
fi
TWRTOOL=$(cd "$1" && pwd)/twrtool
DURATION=${2:-$DEFAULT_DURATION}
RATE=44100
command -v sox > /dev/null || { echo "sox is needed" >&2; exit 2; }

WORK=$(mktemp -d "${BENCH_TMPDIR:-/tmp}/twr-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config" "$WORK/home"

echo "making a ${DURATION} s stereo 16-bit 44.1 kHz WAV ..."
sox -D -n -r "$RATE" -c 2 -b 16 "$WORK/in.wav" synth "$DURATION" sine 200-2000 sine 330 gain -3
ls -l "$WORK/in.wav" | awk '{ printf "input: %.1f MB\n", $5 / 1048576 }'
cat "$WORK/in.wav" > /dev/null
LENGTH=$((DURATION * RATE))

now() { date +%s.%N; }

timed() {
    sync
    start=$(now)
    "$@"
    sync
    awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }'
}

best() { sort -g | head -n 1; }
