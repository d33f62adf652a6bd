#!/bin/sh
# LV2 plug-in speed end to end: twrtool apply ... plugin=URI on a ten-minute
# stereo 16-bit 44.1 kHz WAV, exported with --out, next to lilv's lv2apply
# with the same plug-in and settings on the same file in the same run.
#   bench/bench_plugin.sh BUILD_DIR [SECONDS]
# Prints both times (best of RUNS runs, default 1, each timed with a sync so
# that both outputs are on disk) and the ratio twrtool / lv2apply; the goal
# is a ratio of at most 1.0.
set -eu
DEFAULT_DURATION=600
. "$(dirname "$0")/bench_common.sh"
RUNS=${RUNS:-1}
command -v lv2apply > /dev/null || { echo "lv2apply (lilv-utils) is needed" >&2; exit 2; }

# twr URI "SYM=VAL,...": the plug-in over the whole file.
twr() {
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" apply "$WORK/in.wav" "range=0:$LENGTH" \
        "plugin=$1${2:+,$2}" --out "$WORK/twr.wav" > /dev/null
}
# lv2 URI "SYM=VAL,...": the same with lv2apply (-c SYM VAL per control).
lv2() {
    set -- "$1" "$(printf '%s' "$2" | tr ',=' '  ')"
    # shellcheck disable=SC2046 # the pairs are words on purpose
    lv2apply -i "$WORK/in.wav" -o "$WORK/lv2.wav" $(printf '%s' "$2" | awk '{ for (i = 1; i < NF; i += 2) printf "-c %s %s ", $i, $(i + 1) }') "$1" > /dev/null
}

printf '%-34s %-24s %9s %9s %7s\n' "plug-in" "settings" "twrtool s" "lv2apply s" "ratio"
# row URI "SYM=VAL,..."
row() {
    twr_times=""
    lv2_times=""
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        twr_times="$twr_times $(timed twr "$1" "$2")"
        [ -s "$WORK/twr.wav" ] || { echo "twrtool apply ... plugin=$1 wrote nothing" >&2; exit 1; }
        rm -f "$WORK/twr.wav"
        lv2_times="$lv2_times $(timed lv2 "$1" "$2")"
        [ -s "$WORK/lv2.wav" ] || { echo "lv2apply $1 wrote nothing" >&2; exit 1; }
        rm -f "$WORK/lv2.wav"
        i=$((i + 1))
    done
    t=$(printf '%s\n' $twr_times | best)
    l=$(printf '%s\n' $lv2_times | best)
    awk -v n="${1##*/}" -v x="$2" -v a="$t" -v b="$l" \
        'BEGIN { printf "%-34s %-24s %9.3f %9.3f %7.2f\n", n, x, a, b, a / b }'
}

row "http://plugin.org.uk/swh-plugins/dj_eq" "lo=-6,mid=3,hi=-3"
