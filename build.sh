#!/usr/bin/env bash
# Tonewright build entry point.
#   ./build.sh run    install what is missing, build, start twr4
#   ./build.sh test   install what is missing, build, check the layout and run
#                     clang-tidy, run every test, then the tests again in a
#                     sanitizer build, then a short fuzzing run
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

# Prints a step's heading and how long the step before it took.
step_name=""
step_start=$SECONDS
step() {
  if [ -n "$step_name" ]; then
    echo "== $step_name took $((SECONDS - step_start)) s =="
  fi
  step_name=$1
  step_start=$SECONDS
  [ "$1" = "done" ] || echo "== $1 =="
}

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  run)
    ./scripts/install-deps.sh
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec ./build/twr4
    ;;
  test)
    ./scripts/install-deps.sh
    status=0
    step "build"
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWR_WERROR=ON
    step "layout (clang-format)"
    ./scripts/format-check.sh || status=1
    step "static checks (clang-tidy over src/ and tools/)"
    ./scripts/tidy-check.sh build "$jobs" || status=1
    step "tests"
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
    # A Debug build: the engine's own checks (the object lists after every
    # object edit) are on. The GUI is built too and its tests run once here;
    # the installer and the benchmarks are left out.
    step "engine and GUI tests under AddressSanitizer, LeakSanitizer and UBSan"
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTWR_ENGINE_ONLY=OFF -DTWR_INSTALLER=OFF \
      -DTWR_SANITIZE=ON -DTWR_BENCH=OFF -DTWR_WERROR=ON
    (cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
    if [ -x scripts/fuzz-smoke.sh ]; then
      step "bounded fuzzing"
      ./scripts/fuzz-smoke.sh || status=1
    fi
    step "done"
    if [ "$status" -ne 0 ]; then
      echo "SOME TESTS FAILED"
    else
      echo "ALL TESTS PASSED"
    fi
    exit "$status"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
