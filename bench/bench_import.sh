#!/bin/sh
# Import speed: twrtool converting a one-hour stereo 16-bit 44.1 kHz WAV into
# a RAM project file (import with graphic data, then the save), against sox
# converting the same file to raw samples in the same run.
#   bench/bench_import.sh BUILD_DIR [SECONDS]
# Builds nothing; BUILD_DIR must hold twrtool. Prints both times and the
# ratio twrtool / sox (goal: at most 1.0), each the best of RUNS runs
# (default 3), taken in turns.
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

# Seconds of one run of the command; the disk is synced first so that neither
# program pays for the other's (or the input's) write-back.
timed() {
    sync
    start=$(now)
    "$@"
    awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }'
}

best() { sort -g | head -n 1; }

# twrtool's save is atomic: it writes a temporary file, fsyncs it and renames
# it over the target, so its output is on disk when it returns. sox leaves its
# output in the page cache, so it is also timed together with a sync: that is
# the like-for-like figure.
soxsync() { sox "$@" && sync; }

twr_times=""
sox_times=""
soxsync_times=""
i=0
while [ "$i" -lt "$RUNS" ]; do
    twr_times="$twr_times $(timed env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" convert "$WORK/in.wav" "$WORK/out.rap")"
    rm -f "$WORK/out.rap"
    sox_times="$sox_times $(timed sox "$WORK/in.wav" -t raw "$WORK/out.raw")"
    rm -f "$WORK/out.raw"
    soxsync_times="$soxsync_times $(timed soxsync "$WORK/in.wav" -t raw "$WORK/out.raw")"
    rm -f "$WORK/out.raw"
    i=$((i + 1))
done
twr=$(printf '%s\n' $twr_times | best)
soxtime=$(printf '%s\n' $sox_times | best)
soxsynctime=$(printf '%s\n' $soxsync_times | best)

printf 'runs (best of %d), twrtool:%s s\n' "$RUNS" "$twr_times"
printf 'runs (best of %d), sox:    %s s\n' "$RUNS" "$sox_times"
printf 'runs (best of %d), sox+sync:%s s\n' "$RUNS" "$soxsync_times"
printf 'twrtool convert in.wav out.rap: %.3f s\n' "$twr"
printf 'sox in.wav -t raw out.raw:      %.3f s\n' "$soxtime"
printf 'sox in.wav -t raw out.raw; sync: %.3f s\n' "$soxsynctime"
awk -v a="$twr" -v b="$soxtime" 'BEGIN { printf "ratio twrtool / sox:            %.3f\n", a / b }'
awk -v a="$twr" -v b="$soxsynctime" 'BEGIN { printf "ratio twrtool / (sox; sync):    %.3f  (both outputs on disk)\n", a / b }'
