#!/bin/sh
# A long take converted into an HD project: twrtool convert in.wav out.hdp,
# which passes the file through piece by piece, against sox copying the same
# file in the same run. Prints the time (with a sync, so both outputs are on
# disk) and the peak resident memory of each.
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

twr_time=$(timed twr)
clean
sox_time=$(timed sox "$WORK/in.wav" "$WORK/out.wav")
clean
twr_peak=$(peak env HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" "$TWRTOOL" convert "$WORK/in.wav" "$WORK/out.hdp")
clean
sox_peak=$(peak sox "$WORK/in.wav" "$WORK/out.wav")
clean

printf '%-36s %8s %12s\n' "" "seconds" "peak KiB"
printf '%-36s %8.3f %12d\n' "twrtool convert in.wav out.hdp" "$twr_time" "$twr_peak"
printf '%-36s %8.3f %12d\n' "sox in.wav out.wav" "$sox_time" "$sox_peak"
awk -v a="$twr_time" -v b="$sox_time" 'BEGIN { printf "ratio of times twrtool / sox: %.3f\n", a / b }'
