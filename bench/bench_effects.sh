#!/bin/sh
# Effect speed end to end: each effect of twrtool apply on a ten-minute
# stereo 16-bit 44.1 kHz WAV, exported with --out, next to the nearest sox
# effect on the same file in the same run.
#   bench/bench_effects.sh BUILD_DIR [SECONDS]
# Builds nothing; BUILD_DIR must hold twrtool. Prints a table of both times
# (best of RUNS runs, default 1, taken in turns, each timed with a sync so
# that both outputs are on disk) and the ratio twrtool / sox. Undo is off
# (the default of UndoFlags), as it is for sox.
set -eu
DEFAULT_DURATION=600
. "$(dirname "$0")/bench_common.sh"
RUNS=${RUNS:-1}

# twr STEP SETTINGS...: the step over the whole file with the settings.
twr() {
    step=$1
    shift
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" apply "$WORK/in.wav" "range=0:$LENGTH" "$step" \
        --out "$WORK/twr.wav" --set "$@" > /dev/null
}
soxeffect() { sox -D -V1 "$WORK/in.wav" "$WORK/sox.wav" "$@"; }

printf '%-16s %-34s %9s %9s %7s\n' "twrtool" "sox" "twrtool s" "sox s" "ratio"
# row NAME "TWR SETTINGS" "SOX EFFECT"
row() {
    name=$1
    twrargs=$2
    soxargs=$3
    twr_times=""
    sox_times=""
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        # shellcheck disable=SC2086 # the arguments are words on purpose
        twr_times="$twr_times $(timed twr $twrargs)"
        [ -s "$WORK/twr.wav" ] || { echo "twrtool apply ... $twrargs wrote nothing" >&2; exit 1; }
        rm -f "$WORK/twr.wav"
        # shellcheck disable=SC2086
        sox_times="$sox_times $(timed soxeffect $soxargs)"
        [ -s "$WORK/sox.wav" ] || { echo "sox ... $soxargs wrote nothing" >&2; exit 1; }
        rm -f "$WORK/sox.wav"
        i=$((i + 1))
    done
    t=$(printf '%s\n' $twr_times | best)
    s=$(printf '%s\n' $sox_times | best)
    awk -v n="$name" -v x="$soxargs" -v a="$t" -v b="$s" \
        'BEGIN { printf "%-16s %-34s %9.3f %9.3f %7.2f\n", n, x, a, b, a / b }'
}

row "echo" "echo EchoDelay=300 EchoDecay=60" "echo 1 1 300 0.6"
row "reverb" "reverb HallRaum=50 HallDecay=70 HallAnteil=60" "reverb"
row "filter low" "filter PassSelect=1 LowPassCenter=4000" "lowpass -1 4000"
row "filter high" "filter PassSelect=4 HighPassCenter=200" "highpass -1 200"
row "filter band" "filter PassSelect=2 BandPassCenter=2000 BandPassWidth=1000" "bandpass 2000 1000h"
row "resample 0" "resample ResaAlgorithmus=0 ResaFaktor=1.08843537414966" "rate -v 48000"
row "resample 1" "resample ResaAlgorithmus=1 ResaFaktor=1.25" "speed 0.8"
row "resample 2" "resample ResaAlgorithmus=2 ResaFaktor=1.25 ResaDelta=0" "pitch 386"
row "resample 3" "resample ResaAlgorithmus=3 ResaFaktor=1.25 ResaDelta=0" "tempo 0.8"
row "resample 3 seg" "resample ResaAlgorithmus=3 ResaFaktor=1.25 ResaDelta=22050" "tempo 0.8"
