#!/bin/sh
# A long take converted into an HD project: twrtool convert in.wav out.hdp,
# which passes the file through piece by piece, against the floor (cp of the
# same file and an fsync of the copy) and sox copying it, in the same run.
# Prints the time (each output on disk when it ends; twrtool fsyncs its
# files, the others are followed by an fsync of their output) and the peak
# resident memory of each.
#   bench/bench_hd_convert.sh BUILD_DIR [SECONDS]   (default 3600: 635 MB)
# Builds nothing; BUILD_DIR must hold twrtool.
set -eu
DEFAULT_DURATION=3600
. "$(dirname "$0")/bench_common.sh"
command -v python3 > /dev/null || { echo "python3 is needed" >&2; exit 2; }

# peak CMD...: runs the command and prints its peak resident memory in KiB.
peak() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}

twr() { env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" convert "$WORK/in.wav" "$WORK/out.hdp"; }
clean() { rm -f "$WORK"/out.*; }

# Timed without the machine-wide sync of bench_common.sh's timed: each
# command makes its own output durable.
seconds() {
    sync
    start=$(now)
    "$@"
    awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }'
}
floor() { cp "$WORK/in.wav" "$WORK/out.wav" && sync "$WORK/out.wav"; }
soxsync() { sox "$WORK/in.wav" "$WORK/out.wav" && sync "$WORK/out.wav"; }

twr_time=$(seconds twr)
clean
floor_time=$(seconds floor)
clean
sox_time=$(seconds soxsync)
clean
twr_peak=$(peak env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" convert "$WORK/in.wav" "$WORK/out.hdp")
clean
sox_peak=$(peak sox "$WORK/in.wav" "$WORK/out.wav")
clean

printf '%-36s %8s %12s\n' "" "seconds" "peak KiB"
printf '%-36s %8.3f %12d\n' "twrtool convert in.wav out.hdp" "$twr_time" "$twr_peak"
printf '%-36s %8.3f %12s\n' "cp in.wav out.wav; fsync" "$floor_time" "-"
printf '%-36s %8.3f %12d\n' "sox in.wav out.wav; fsync" "$sox_time" "$sox_peak"
awk -v a="$twr_time" -v b="$floor_time" 'BEGIN { printf "ratio of times twrtool / floor: %.3f  (goal <= 1.2)\n", a / b }'
awk -v a="$twr_time" -v b="$sox_time" 'BEGIN { printf "ratio of times twrtool / sox:   %.3f\n", a / b }'
