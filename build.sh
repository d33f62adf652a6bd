#!/usr/bin/env bash
# Tonewright build entry point.
#   ./build.sh run    install what is missing, build, start twr4
#   ./build.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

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
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWR_WERROR=ON
    echo "== tests =="
    (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
    echo "== engine tests under AddressSanitizer, LeakSanitizer and UBSan =="
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTWR_ENGINE_ONLY=ON -DTWR_SANITIZE=ON -DTWR_BENCH=OFF -DTWR_WERROR=ON
    (cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900) || status=1
    if [ -x scripts/fuzz-smoke.sh ]; then
      echo "== bounded fuzzing =="
      ./scripts/fuzz-smoke.sh || status=1
    fi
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
