#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pellora and runs every test:
# a normal build, then AddressSanitizer + UndefinedBehaviorSanitizer, then ThreadSanitizer for
# the thread hand-off tests, then a short run of the input fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() { # name, ctest filter (may be empty), cmake args...
  local name=$1 filter=$2
  shift 2
  echo "=== $name build ==="
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  # shellcheck disable=SC2086  # TARGETS is a word list
  cmake --build "build/$name" -j "$jobs" ${TARGETS:+--target $TARGETS}
  echo "=== $name tests ==="
  if [ -n "$filter" ]; then
    ctest --test-dir "build/$name" --output-on-failure -j "$jobs" -L "$filter"
  else
    ctest --test-dir "build/$name" --output-on-failure -j "$jobs"
  fi
}

run_suite release ""
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite asan "" -DPELLORA_SANITIZE=address,undefined -DPELLORA_BUILD_BENCH=OFF
# The test programs switch the image library's uninstrumented thread pool off under TSan
# (tests/tools/ThreadSanitizerSetup.cpp), so that only our hand-offs are checked.
TSAN_OPTIONS=halt_on_error=1 \
  run_suite tsan threads -DPELLORA_SANITIZE=thread -DPELLORA_BUILD_BENCH=OFF
if [ -f tests/fuzz/CMakeLists.txt ]; then
  TARGETS="fuzz_plist fuzz_strings" run_suite fuzz fuzz -DPELLORA_BUILD_FUZZ=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
echo "=== all suites passed ==="
