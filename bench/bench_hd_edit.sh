#!/bin/sh
# Edits of a long HD project and their save: twrtool apply on a stereo
# project (delete 1 s in the middle, fade 10 s, invert all), each once
# without --out (the edit alone, on working files) and once with --out back
# onto the project (the edit and its save), against cp of the track files.
# With BASELINE=/path/to/an/older/twrtool the same runs of that build are
# timed too, in the same run.
#   bench/bench_hd_edit.sh BUILD_DIR [SECONDS]   (default 3600: 635 MB)
# Builds nothing; BUILD_DIR must hold twrtool.
set -eu
DEFAULT_DURATION=3600
. "$(dirname "$0")/bench_common.sh"

HD="$WORK/hd"
mkdir -p "$HD"
run() { env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$@" > /dev/null; }
run "$TWRTOOL" convert "$WORK/in.wav" "$HD/P.hdp"

MIDDLE=$((LENGTH / 2))
# The saved delete makes the project one second shorter.
set -- \
    "delete 1 s in the middle" "range=$MIDDLE:$((MIDDLE + RATE)) delete" \
    "fade 10 s" "range=$MIDDLE:$((MIDDLE + 10 * RATE)) fade" \
    "invert all" "range=0:$((LENGTH - RATE)) invert"

printf '%-34s %-10s %10s\n' "edit" "build" "seconds"
row() { printf '%-34s %-10s %10.3f\n' "$1" "$2" "$3"; }
while [ $# -ge 2 ]; do
    what=$1
    steps=$2
    shift 2
    for build in new baseline; do
        tool=$TWRTOOL
        if [ "$build" = baseline ]; then
            [ -n "${BASELINE:-}" ] || continue
            tool=$BASELINE
            # An older build may leave the project changed or broken: each
            # of its runs starts from a fresh conversion.
            run "$TWRTOOL" convert "$WORK/in.wav" "$HD/P.hdp"
        fi
        # shellcheck disable=SC2086 # the steps are separate words
        row "$what" "$build" "$(timed run "$tool" apply "$HD/P.hdp" $steps)"
        [ "$build" = new ] || run "$TWRTOOL" convert "$WORK/in.wav" "$HD/P.hdp"
        # shellcheck disable=SC2086
        row "$what, saved" "$build" "$(timed run "$tool" apply "$HD/P.hdp" $steps --out "$HD/P.hdp")"
    done
done
mkdir -p "$WORK/copy"
row "cp of the track files" "" "$(timed cp "$HD"/P.S* "$WORK/copy/")"
