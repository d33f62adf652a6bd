#!/bin/sh
# Import speed: twrtool converting a one-hour stereo 16-bit 44.1 kHz WAV into
# a RAM project file (import with graphic data, then the durable save),
# against the floor: cp of the same file followed by an fsync of the copy,
# and sox converting it to raw samples with an fsync of its output, in the
# same run.
#   bench/bench_import.sh BUILD_DIR [SECONDS]
# Builds nothing; BUILD_DIR must hold twrtool. Prints the times and the
# ratios twrtool / floor (goal: at most 1.2) and twrtool / sox, each the
# median of RUNS runs (default 3), taken in turns.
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
RUNS=${RUNS:-3}

# Seconds of one run of the command; the disk is synced first so that no
# command pays for another's (or the input's) write-back.
timed() {
    sync
    start=$(now)
    "$@"
    awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# twrtool's save is atomic: it writes a temporary file, fsyncs it and renames
# it over the target, so its output is on disk when it returns. The others
# fsync their own output (sync FILE), not the whole machine.
floor() { cp "$WORK/in.wav" "$WORK/copy.wav" && sync "$WORK/copy.wav"; }
soxsync() { sox "$WORK/in.wav" -t raw "$WORK/out.raw" && sync "$WORK/out.raw"; }

twr_times=""
floor_times=""
sox_times=""
i=0
while [ "$i" -lt "$RUNS" ]; do
    twr_times="$twr_times $(timed env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" convert "$WORK/in.wav" "$WORK/out.rap")"
    rm -f "$WORK/out.rap"
    floor_times="$floor_times $(timed floor)"
    rm -f "$WORK/copy.wav"
    sox_times="$sox_times $(timed soxsync)"
    rm -f "$WORK/out.raw"
    i=$((i + 1))
done
twr=$(printf '%s\n' $twr_times | median)
floortime=$(printf '%s\n' $floor_times | median)
soxtime=$(printf '%s\n' $sox_times | median)

printf 'runs, twrtool:          %s s\n' "$twr_times"
printf 'runs, cp + fsync:       %s s\n' "$floor_times"
printf 'runs, sox + fsync:      %s s\n' "$sox_times"
printf 'twrtool convert in.wav out.rap: %.3f s (median of %d)\n' "$twr" "$RUNS"
printf 'cp in.wav copy.wav; fsync:      %.3f s\n' "$floortime"
printf 'sox in.wav -t raw out.raw; fsync: %.3f s\n' "$soxtime"
awk -v a="$twr" -v b="$floortime" 'BEGIN { printf "ratio twrtool / floor:          %.3f  (goal <= 1.2)\n", a / b }'
awk -v a="$twr" -v b="$soxtime" 'BEGIN { printf "ratio twrtool / sox:            %.3f\n", a / b }'
