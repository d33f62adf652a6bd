#!/bin/sh
# Editing speed end to end: twrtool apply fading, normalizing and inverting a
# whole one-hour stereo 16-bit 44.1 kHz WAV and exporting the result, against
# sox doing the same to the same file in the same run.
#   bench/bench_apply.sh BUILD_DIR [SECONDS]
# Builds nothing; BUILD_DIR must hold twrtool. Prints both times and the
# ratio twrtool / sox, each the best of RUNS runs (default 3), taken in
# turns. Both commands are timed together with a sync, so both outputs are
# on disk. Undo is off (the default of UndoFlags), as it is for sox.
set -eu
if [ $# -lt 1 ] || [ ! -x "$1/twrtool" ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]  (BUILD_DIR/twrtool must exist)" >&2
    exit 2
fi
TWRTOOL=$(cd "$1" && pwd)/twrtool
DURATION=${2:-3600}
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
RUNS=${RUNS:-3}

timed() {
    sync
    start=$(now)
    "$@"
    sync
    awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }'
}

best() { sort -g | head -n 1; }

# A fade from silence to full level over the whole file, normalized to full
# scale, then inverted: the same chain for both.
twr() {
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" apply "$WORK/in.wav" "range=0:$LENGTH" fade \
        normalize invert --set FadeStartFaktor=0 FadeEndFaktor=100 NormFaktor=100 --out "$WORK/twr.wav" \
        > /dev/null
}
soxchain() { sox -D -V1 "$WORK/in.wav" "$WORK/sox.wav" fade t "$DURATION" gain -n vol -1; }

twr_times=""
sox_times=""
i=0
while [ "$i" -lt "$RUNS" ]; do
    twr_times="$twr_times $(timed twr)"
    [ -s "$WORK/twr.wav" ] || { echo "twrtool apply wrote nothing" >&2; exit 1; }
    rm -f "$WORK/twr.wav"
    sox_times="$sox_times $(timed soxchain)"
    [ -s "$WORK/sox.wav" ] || { echo "sox wrote nothing" >&2; exit 1; }
    rm -f "$WORK/sox.wav"
    i=$((i + 1))
done
twrtime=$(printf '%s\n' $twr_times | best)
soxtime=$(printf '%s\n' $sox_times | best)

printf 'runs (best of %d), twrtool:%s s\n' "$RUNS" "$twr_times"
printf 'runs (best of %d), sox:    %s s\n' "$RUNS" "$sox_times"
printf 'twrtool apply in.wav range=0:%d fade normalize invert --out out.wav; sync: %.3f s\n' "$LENGTH" "$twrtime"
printf 'sox in.wav out.wav fade t %d gain -n vol -1; sync:                   %.3f s\n' "$DURATION" "$soxtime"
awk -v a="$twrtime" -v b="$soxtime" 'BEGIN { printf "ratio twrtool / sox: %.3f\n", a / b }'
