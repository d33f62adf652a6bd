#!/bin/sh
# kill -9 at random moments of twrtool writing an HD project over itself
# (apply BIG.hdp ... --out BIG.hdp, an edit of everything and a small one)
# and over an existing project (convert long.wav BIG.hdp), TRIALS times each. After every kill the project must
# load as the old or the new one, complete, and after the next writing
# command no file of a killed run may be left in the folder.
#   scripts/kill-trials.sh BUILD_DIR [TRIALS] [SECONDS]   (default 30 trials of a 60 s take)
set -eu
if [ $# -lt 1 ] || [ ! -x "$1/twrtool" ]; then
    echo "usage: $0 BUILD_DIR [TRIALS] [SECONDS]" >&2
    exit 2
fi
TWRTOOL=$(cd "$1" && pwd)/twrtool
TRIALS=${2:-30}
SECONDS_LONG=${3:-60}
command -v sox > /dev/null || { echo "sox is needed" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/twr-kill-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home" "$WORK/config" "$WORK/hd"
twr() { env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" "$@"; }
BIG="$WORK/hd/BIG.hdp"

sox -D -n -r 44100 -c 2 -b 16 "$WORK/long.wav" synth "$SECONDS_LONG" sine 200-2000 sine 330 gain -3
sox -D -n -r 44100 -c 2 -b 16 "$WORK/old.wav" synth "$((SECONDS_LONG / 2))" sine 440 gain -6
LENGTH=$((SECONDS_LONG * 44100))

# The samples of both tracks of BIG.hdp as one checksum ("" when it does
# not load).
state() {
    { twr samples "$BIG" --track 0 && twr samples "$BIG" --track 1; } 2> /dev/null | md5sum | cut -d' ' -f1
}
# Runs the command in the background and kills it after a random moment
# within about its own length.
kill_during() {
    span=$1
    shift
    # A simple command, so that $! is twrtool itself (env execs it).
    env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" "$@" > /dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v s="$span" -v r="$(od -An -N2 -tu2 /dev/urandom)" 'BEGIN { printf "%.3f", s * r / 65535 }')"
    kill -9 "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
}
check_tidy() {
    left=$(find "$WORK/hd" -mindepth 1 -name '.*' | head -n 5)
    if [ -n "$left" ]; then
        echo "left behind: $left" >&2
        return 1
    fi
}
now() { date +%s.%N; }
failures=0

# apply over itself: the old and the new state alternate (invert twice).
twr convert "$WORK/long.wav" "$BIG" > /dev/null
A=$(state)
twr apply "$BIG" "range=0:$LENGTH" invert --out "$BIG" > /dev/null
B=$(state)
start=$(now)
twr apply "$BIG" "range=0:$LENGTH" invert --out "$BIG" > /dev/null
span=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print (a - b) * 1.2 }')
for i in $(seq "$TRIALS"); do
    kill_during "$span" apply "$BIG" "range=0:$LENGTH" invert --out "$BIG"
    s=$(state)
    if [ "$s" != "$A" ] && [ "$s" != "$B" ]; then
        echo "apply trial $i: the project is neither the old nor the new one" >&2
        failures=$((failures + 1))
    fi
    twr convert "$BIG" "$BIG" > /dev/null 2>&1 || true # the next writer tidies up
    check_tidy || failures=$((failures + 1))
done

# apply over itself with a small edit: the save writes the changed regions
# into the project's files behind its journal.
twr convert "$WORK/long.wav" "$BIG" > /dev/null
SMALL="range=$((LENGTH / 3)):$((LENGTH / 3 + 44100)) invert"
A=$(state)
# shellcheck disable=SC2086 # the steps are separate words
twr apply "$BIG" $SMALL --out "$BIG" > /dev/null
B=$(state)
start=$(now)
# shellcheck disable=SC2086
twr apply "$BIG" $SMALL --out "$BIG" > /dev/null
span=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print (a - b) * 1.2 }')
for i in $(seq "$TRIALS"); do
    # shellcheck disable=SC2086
    kill_during "$span" apply "$BIG" $SMALL --out "$BIG"
    s=$(state)
    if [ "$s" != "$A" ] && [ "$s" != "$B" ]; then
        echo "small apply trial $i: the project is neither the old nor the new one" >&2
        failures=$((failures + 1))
    fi
    twr convert "$BIG" "$BIG" > /dev/null 2>&1 || true
    check_tidy || failures=$((failures + 1))
done

# convert over an existing project: the old take or the long one.
twr convert "$WORK/old.wav" "$BIG" > /dev/null
O=$(state)
twr convert "$WORK/long.wav" "$BIG" > /dev/null
N=$(state)
start=$(now)
twr convert "$WORK/long.wav" "$BIG" > /dev/null
span=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print (a - b) * 1.2 }')
for i in $(seq "$TRIALS"); do
    twr convert "$WORK/old.wav" "$BIG" > /dev/null
    kill_during "$span" convert "$WORK/long.wav" "$BIG"
    s=$(state)
    if [ "$s" != "$O" ] && [ "$s" != "$N" ]; then
        echo "convert trial $i: the project is neither the old nor the new one" >&2
        failures=$((failures + 1))
    fi
    twr convert "$BIG" "$BIG" > /dev/null 2>&1 || true
    check_tidy || failures=$((failures + 1))
done

echo "$TRIALS trials each, $failures failures"
[ "$failures" -eq 0 ]
