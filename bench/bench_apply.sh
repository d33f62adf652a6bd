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
DEFAULT_DURATION=3600
. "$(dirname "$0")/bench_common.sh"

RUNS=${RUNS:-3}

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
