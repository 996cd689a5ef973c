#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pellora and runs every test: a normal build (every
# test, each program also once shuffled, the include layering check), then AddressSanitizer +
# UndefinedBehaviorSanitizer (every test), then ThreadSanitizer for the thread hand-off tests,
# then a short run of the input fuzzers. Warnings are errors. Each suite builds only the programs
# it runs, and the run ends with how long each suite took.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
bash scripts/install-deps.sh

jobs=$(nproc)
timings=()
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
report() {
  echo "=== time per suite ==="
  printf '  %s\n' "${timings[@]}" "total (with the packages): $(minutes $((SECONDS - start)))"
}
trap report EXIT

# run_suite NAME TARGET "CTEST ARGS" CMAKE ARGS...: builds TARGET in build/NAME, runs ctest there.
run_suite() {
  local name=$1 target=$2 selection=$3
  shift 3
  local began=$SECONDS
  echo "=== $name build ==="
  cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
  cmake --build "build/$name" -j "$jobs" --target "$target"
  local built=$SECONDS
  echo "=== $name tests ==="
  # shellcheck disable=SC2086  # the selection is a word list
  ctest --test-dir "build/$name" --output-on-failure -j "$jobs" $selection
  timings+=("$(printf '%-8s build %s, tests %s' "$name" "$(minutes $((built - began)))" "$(minutes $((SECONDS - built)))")")
}

run_suite release tests_all ""
# The shuffled whole-program runs check the order of the cases, which the release suite did.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite asan tests_all "-LE shuffled" -DPELLORA_SANITIZE=address,undefined -DPELLORA_BUILD_BENCH=OFF
# The test programs switch the image library's uninstrumented thread pool off under TSan
# (tests/tools/ThreadSanitizerSetup.cpp), so that only our hand-offs are checked.
TSAN_OPTIONS=halt_on_error=1 \
  run_suite tsan tests_threads "-L threads" -DPELLORA_SANITIZE=thread -DPELLORA_BUILD_BENCH=OFF
if [ -f tests/fuzz/CMakeLists.txt ]; then
  run_suite fuzz tests_fuzz "-L fuzz" -DPELLORA_BUILD_FUZZ=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
echo "=== all suites passed ==="
