#!/bin/sh
# Builds the loader fuzz harness (fuzz/) with clang in build-fuzz/ and runs it
# for a bounded time over the seed corpus. Exits non-zero on any crash, leak,
# hang or sanitizer report. FUZZ_SECONDS sets the run time (default 60).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
SECONDS_TO_RUN=${FUZZ_SECONDS:-60}

CXX=${FUZZ_CXX:-clang++} cmake -S "$ROOT/fuzz" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD"

# New inputs go to a scratch corpus; the committed seeds stay as they are.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/corpus" "$WORK/artifacts"
cd "$WORK"
status=0
"$BUILD/fuzz_load" "$WORK/corpus" "$ROOT/fuzz/corpus" \
    -max_total_time="$SECONDS_TO_RUN" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
    -artifact_prefix="$WORK/artifacts/" -print_final_stats=1 || status=$?
if [ -n "$(ls -A "$WORK/artifacts")" ]; then
    mkdir -p "$BUILD/artifacts"
    cp "$WORK/artifacts/"* "$BUILD/artifacts/"
    echo "fuzz-smoke: findings copied to $BUILD/artifacts" >&2
    exit 1
fi
exit $status
