#!/bin/sh
# Peak resident memory of twrtool on a long stereo HD project: each
# operation of apply (resample x8 where the result fits a track,
# time-stretch, echo, reverb, filter, fade, normalize over everything),
# render and convert, against the graphic data of the result (one value
# per 128 samples), which the program keeps in memory. An HD project's work streams through its block files, so the peak
# should stay near the graphic data whatever the length.
# With BASELINE=/path/to/an/older/twrtool the same runs of that build are
# measured too.
#   bench/bench_hd_memory.sh BUILD_DIR [SECONDS]   (default 3600: 635 MB)
# Builds nothing; BUILD_DIR must hold twrtool. Needs /usr/bin/time.
set -eu
DEFAULT_DURATION=3600
. "$(dirname "$0")/bench_common.sh"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed" >&2; exit 2; }

HD="$WORK/hd"
mkdir -p "$HD"
run() { env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$@" > /dev/null; }
run "$TWRTOOL" convert "$WORK/in.wav" "$HD/P.hdp"

# Peak resident set in MB and seconds of one run, or why it failed; its
# output goes.
measure() {
    start=$(now)
    if env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" /usr/bin/time -f %M -o "$WORK/rss" "$@" \
        > /dev/null 2> "$WORK/err"; then
        end=$(now)
        awk -v kb="$(tail -n 1 "$WORK/rss")" -v a="$end" -v b="$start" 'BEGIN { printf "%10.1f %9.1f", kb / 1024, a - b }'
    else
        printf '%20s' "failed: $(head -n 1 "$WORK/err")"
    fi
}

ALL="range=0:$LENGTH"
# A track holds at most 2 GiB of samples: the resampling factor is halved
# from 8 until the result fits.
FACTOR=8
while [ $((LENGTH * FACTOR * 2)) -gt 2147483647 ]; do FACTOR=$((FACTOR / 2)); done
# name | result length / input length | command after the tool
set -- \
    "resample x$FACTOR" $FACTOR "apply $HD/P.hdp resample --set ResaFaktor=$FACTOR --set ResaAlgorithmus=1" \
    "time-stretch x1.5" 1.5 "apply $HD/P.hdp resample --set ResaFaktor=1.5 --set ResaAlgorithmus=3" \
    "segment stretch x2" 2 "apply $HD/P.hdp resample --set ResaFaktor=2 --set ResaAlgorithmus=3 --set ResaDelta=4410" \
    "echo" 1 "apply $HD/P.hdp echo" \
    "reverb" 1 "apply $HD/P.hdp $ALL reverb" \
    "filter (all three)" 1 "apply $HD/P.hdp $ALL filter --set PassSelect=7" \
    "fade" 1 "apply $HD/P.hdp $ALL fade" \
    "normalize" 1 "apply $HD/P.hdp $ALL normalize" \
    "render" 1 "render $HD/P.hdp $WORK/out.wav" \
    "convert hdp to wav" 1 "convert $HD/P.hdp $WORK/out.wav" \
    "convert wav to hdp" 1 "convert $WORK/in.wav $WORK/hd2/Q.hdp"

printf '%-22s %-9s %10s %9s %12s\n' "operation" "build" "peak MB" "seconds" "graphic MB"
while [ $# -ge 3 ]; do
    what=$1
    scale=$2
    command=$3
    shift 3
    graphic=$(awk -v n="$LENGTH" -v s="$scale" 'BEGIN { printf "%12.1f", n * s * 2 * 2 / 128 / 1048576 }')
    for build in new baseline; do
        tool=$TWRTOOL
        if [ "$build" = baseline ]; then
            [ -n "${BASELINE:-}" ] || continue
            tool=$BASELINE
        fi
        rm -rf "$WORK/out.wav" "$WORK/hd2"
        mkdir -p "$WORK/hd2"
        # shellcheck disable=SC2086 # the command's words are separate
        printf '%-22s %-9s %s %s\n' "$what" "$build" "$(measure "$tool" $command)" "$graphic"
    done
done
