#!/bin/sh
# Every speed goal side by side with its yardstick, in one run:
#   bench/compare.sh BUILD_DIR [SECONDS]
# BUILD_DIR holds twrtool and the benchmark programs (a RelWithDebInfo or
# Release build); SECONDS is the length of the long take (default 3600, one
# hour of stereo 16-bit 44.1 kHz sound); the effects and the stretch work on
# a sixth of it (ten minutes by default).
#
# Each row times Tonewright and its yardstick in turns (RUNS pairs, default
# 3), so that a busy machine slows both alike, and prints the medians and
# the median of the pairs' ratios next to the goal:
#   - conversion and import against the floor, cp of the same file followed
#     by an fsync of the copy (both outputs are on disk when they end);
#   - undo copy, clip, copies and redraws against memcpy or an image fill
#     measured by the same benchmark program in the same run (repetitions
#     interleaved);
#   - the effects against sox, the stretch against the rubberband tool with
#     the same engine and window (-3 --window-short);
#   - the render as seconds of sound per second (in process on one core and
#     end to end);
#   - resampling an HD project by 8: time and peak resident memory (set
#     SKIP_HD_RESAMPLE=1 to leave this row out; it takes minutes).
# Needs sox, rubberband and python3 (scripts/install-deps.sh installs them).
set -eu
if [ $# -lt 1 ] || [ ! -x "$1/twrtool" ]; then
    echo "usage: $0 BUILD_DIR [SECONDS]  (BUILD_DIR/twrtool must exist)" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd)
TWRTOOL=$BUILD/twrtool
DURATION=${2:-3600}
SHORT=$((DURATION / 6))
[ "$SHORT" -ge 1 ] || SHORT=1
RATE=44100
RUNS=${RUNS:-3}
for tool in sox rubberband python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed (scripts/install-deps.sh)" >&2; exit 2; }
done

WORK=$(mktemp -d "${BENCH_TMPDIR:-/tmp}/twr-compare-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/config" "$WORK/home"
RESULTS=$WORK/results.txt
: > "$RESULTS"

echo "making the test takes: ${DURATION} s and ${SHORT} s of stereo 16-bit ${RATE} Hz ..." >&2
sox -D -n -r "$RATE" -c 2 -b 16 "$WORK/long.wav" synth "$DURATION" sine 200-2000 sine 330 gain -3
sox -D -n -r "$RATE" -c 2 -b 16 "$WORK/short.wav" synth "$SHORT" sine 200-2000 sine 330 gain -3
cat "$WORK/long.wav" "$WORK/short.wav" > /dev/null
LONG_FRAMES=$((DURATION * RATE))
SHORT_FRAMES=$((SHORT * RATE))

now() { date +%s.%N; }

# seconds CMD...: runs the command after a sync (so that no earlier
# write-back falls into its time) and prints how long it took.
seconds() {
    sync
    start=$(now)
    "$@" > /dev/null
    awk -v a="$(now)" -v b="$start" 'BEGIN { printf "%.4f\n", a - b }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# row NAME GOAL: prints and records one line from the times in $A and $B
# (lists of seconds, one per pair).
row() {
    name=$1
    goal=$2
    a=$(printf '%s\n' $A | median)
    b=$(printf '%s\n' $B | median)
    r=$(printf '%s\n' $A | paste -d' ' - "$WORK/b.list" 2> /dev/null | awk '{ if ($2 > 0) print $1 / $2 }' | median)
    line=$(awk -v n="$name" -v a="$a" -v b="$b" -v r="$r" -v g="$goal" \
        'BEGIN { printf "%-44s %10.3f %10.3f %8.3f  %s", n, a, b, r, g }')
    echo "$line" | tee -a "$RESULTS" >&2
}

# pairs NAME GOAL "TWR COMMAND" "YARDSTICK COMMAND" CLEAN: RUNS pairs in turns.
pairs() {
    name=$1
    goal=$2
    twr=$3
    ref=$4
    clean=$5
    A=""
    B=""
    : > "$WORK/b.list"
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        A="$A $(seconds sh -c "$twr")"
        sh -c "$clean"
        t=$(seconds sh -c "$ref")
        B="$B $t"
        echo "$t" >> "$WORK/b.list"
        sh -c "$clean"
        i=$((i + 1))
    done
    row "$name" "$goal"
}

TWR="env HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config $TWRTOOL"
FLOOR="cp $WORK/long.wav $WORK/copy.wav && sync $WORK/copy.wav"
CLEAN="rm -rf $WORK/out.* $WORK/OUT.* $WORK/copy.wav $WORK/twr.wav $WORK/ref.wav"

header() {
    printf '%-44s %10s %10s %8s  %s\n' "$1" "$2" "$3" "ratio" "goal" | tee -a "$RESULTS" >&2
}

header "work (${DURATION} s take)" "twr s" "floor s"
pairs "convert WAV to HD project, durable" "<= 1.2" "$TWR convert $WORK/long.wav $WORK/out.hdp" "$FLOOR" "$CLEAN"
pairs "import WAV to RAM project file, durable" "<= 1.2" "$TWR convert $WORK/long.wav $WORK/out.rap" "$FLOOR" \
    "$CLEAN"

# bench PROGRAM FILTER: runs the benchmark program with RUNS repetitions in
# random interleaving and prints "name median_seconds" per benchmark.
bench() {
    "$BUILD/$1" --benchmark_filter="$2" --benchmark_repetitions="$RUNS" --benchmark_enable_random_interleaving=true \
        --benchmark_format=json --benchmark_out="$WORK/bench.json" --benchmark_out_format=json > /dev/null 2>&1 || true
    python3 - "$WORK/bench.json" << 'EOF'
import json, statistics, sys
try:
    data = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    sys.exit(0)
times = {}
for b in data.get("benchmarks", []):
    if b.get("run_type") != "iteration" or b.get("error_occurred"):
        continue
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
    times.setdefault(b["run_name"], []).append(b["real_time"] * scale)
for name, values in times.items():
    print(name, statistics.median(values))
EOF
}

# ratio NAME GOAL FILE TWR_BENCH BASE_BENCH [SCALE]: a row from the medians of two benchmarks.
ratio() {
    awk -v n="$1" -v g="$2" -v x="$4" -v y="$5" -v s="${6:-1}" '
        $1 == x { a = $2 } $1 == y { b = $2 }
        END {
            if (a == "" || b == "") printf "%-44s %10s %10s %8s  %s\n", n, "-", "-", "-", g
            else printf "%-44s %10.5f %10.5f %8.4f  %s\n", n, a, b, a / b * s, g
        }' "$3" | tee -a "$RESULTS" >&2
}

if [ -x "$BUILD/bench_edit" ]; then
    header "one-hour RAM project (percent of a memcpy)" "twr s" "memcpy s"
    bench bench_edit 'BM_MemcpyProject$|BM_SaveUndo|BM_CopyWholeProject' > "$WORK/edit.txt"
    ratio "SaveUndo" "<= 1 %" "$WORK/edit.txt" BM_SaveUndo BM_MemcpyProject 100
    ratio "SaveUndo after edits" "<= 1 %" "$WORK/edit.txt" BM_SaveUndoAfterEdits BM_MemcpyProject 100
    ratio "Copy to clip" "<= 1 %" "$WORK/edit.txt" BM_CopyWholeProject BM_MemcpyProject 100
    ratio "Copy to clip after edits" "<= 1 %" "$WORK/edit.txt" BM_CopyWholeProjectAfterEdits BM_MemcpyProject 100
fi
if [ -x "$BUILD/bench_samples" ]; then
    header "ten-minute RAM project" "twr s" "memcpy s"
    bench bench_samples 'BM_Memcpy$|BM_CopyRam$|BM_CopyBackwardRam$' > "$WORK/samples.txt"
    ratio "copy of samples that must move (backward)" "<= 1.1" "$WORK/samples.txt" BM_CopyBackwardRam BM_Memcpy
    ratio "copy into memory of its own (forward)" "<= 1.1" "$WORK/samples.txt" BM_CopyRam BM_Memcpy
fi
if [ -x "$BUILD/bench_view" ]; then
    header "1920 x 1080 view of a one-hour project" "twr s" "fill s"
    bench bench_view 'BM_FillImageBaseline|/seconds:3600' > "$WORK/view.txt"
    ratio "full redraw" "<= 3" "$WORK/view.txt" BM_FullRedraw/seconds:3600 BM_FillImageBaseline
    ratio "full redraw with the grid" "<= 3" "$WORK/view.txt" BM_FullRedrawWithGrid/seconds:3600 BM_FillImageBaseline
    ratio "zoom step (whole project) with its redraw" "<= 3" "$WORK/view.txt" BM_ZoomStepWhole/seconds:3600 \
        BM_FillImageBaseline
    ratio "zoom step (samples) with its redraw" "<= 3" "$WORK/view.txt" BM_ZoomStepSamples/seconds:3600 \
        BM_FillImageBaseline
    ratio "scroll step (samples) with its redraw" "<= 3" "$WORK/view.txt" BM_ScrollStepSamples/seconds:3600 \
        BM_FillImageBaseline
fi

header "effects on ${SHORT} s, end to end" "twr s" "tool s"
# apply STEP SETTINGS...: twrtool applying one step over the whole short take.
apply() {
    step=$1
    shift
    echo "$TWR apply $WORK/short.wav range=0:$SHORT_FRAMES $step --out $WORK/twr.wav --set $*"
}
synced() { echo "$1 && sync $WORK/$2"; }
effect() {
    pairs "$1" "<= 0.5 x sox" "$(synced "$(apply $2)" twr.wav)" \
        "$(synced "sox -D -V1 $WORK/short.wav $WORK/ref.wav $3" ref.wav)" "$CLEAN"
}
effect "echo" "echo EchoDelay=300 EchoDecay=60" "echo 1 1 300 0.6"
effect "reverb" "reverb HallRaum=50 HallDecay=70 HallAnteil=60" "reverb"
effect "low pass" "filter PassSelect=1 LowPassCenter=4000" "lowpass -1 4000"
effect "high pass" "filter PassSelect=4 HighPassCenter=200" "highpass -1 200"
effect "band pass" "filter PassSelect=2 BandPassCenter=2000 BandPassWidth=1000" "bandpass 2000 1000h"
effect "fade" "fade FadeStartFaktor=0 FadeEndFaktor=100" "fade t $SHORT"
effect "normalize" "normalize NormFaktor=100" "gain -n"
for algorithm in 2 3; do
    pairs "time-stretching, algorithm $algorithm" "<= 1.05 x tool" \
        "$(synced "$(apply resample ResaAlgorithmus=$algorithm ResaFaktor=1.25 ResaDelta=0)" twr.wav)" \
        "$(synced "rubberband -q -3 --window-short -t 1.25 $WORK/short.wav $WORK/ref.wav 2> /dev/null" ref.wav)" "$CLEAN"
done

if [ -x "$BUILD/bench_render" ]; then
    header "render, 8 tracks x 100 objects" "x real" "" 
    TWRTOOL=$TWRTOOL TWR_THREADS=1 "$BUILD/bench_render" --benchmark_filter='RenderVirtualProject|TwrtoolRender' \
        --benchmark_format=json 2> /dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin).get("benchmarks", []):
    if "realtime_x" in b:
        goal = ">= 1000" if b["name"].startswith("RenderVirtualProject") else ""
        print("%-44s %10.0f %10s %8s  %s" % (b["name"].split("/")[0], b["realtime_x"], "", "", goal))
' | tee -a "$RESULTS" >&2
fi

if [ "${SKIP_HD_RESAMPLE:-0}" != 1 ]; then
    header "resample x8 of the ${DURATION} s HD project" "s" "peak MB"
    $TWR convert "$WORK/long.wav" "$WORK/OUT.HDP" > /dev/null
    python3 - "$WORK" $TWR apply "$WORK/OUT.HDP" resample --out "$WORK/out.hdp" --set ResaAlgorithmus=0 ResaFaktor=8 \
        << 'EOF' | tee -a "$RESULTS" >&2
import resource, subprocess, sys, time
start = time.monotonic()
result = subprocess.run(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
took = time.monotonic() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
state = "completes" if result.returncode == 0 else "fails: " + result.stderr.strip().splitlines()[-1:][0] if result.stderr.strip() else "fails"
print("%-44s %10.1f %10.0f %8s  %s" % ("resample x8 (" + state + ")", took, peak, "", "flat memory"))
EOF
fi

echo
cat "$RESULTS"
