#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pellora and runs every test: a normal build (every
# test, each program also once shuffled, the include layering check), then AddressSanitizer +
# UndefinedBehaviorSanitizer (every test but the install and package ones) as on a machine set
# to Chinese (LANG=zh_CN.UTF-8), so that a test assuming English without setting it fails, then
# ThreadSanitizer for the thread hand-off tests, then a short run of the input fuzzers. Warnings
# are errors. Each suite builds only the programs it runs. A suite that fails does not stop the
# others; the run ends with how long each suite took, failed or not, and fails if any did. In CI
# (CI=true) a test that did not run (skipped, disabled, not started) fails its suite too:
# install-deps.sh installs every tool the tests need.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
bash scripts/install-deps.sh

jobs=$(nproc)
timings=()
failed=()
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
  local began=$SECONDS built='' outcome=passed
  echo "=== $name build ==="
  if cmake -S . -B "build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null &&
    cmake --build "build/$name" -j "$jobs" --target "$target"; then
    built=$SECONDS
    echo "=== $name tests ==="
    local junit="$PWD/build/$name/ctest-junit.xml"
    rm -f "$junit"
    # shellcheck disable=SC2086  # the selection is a word list
    if ! ctest --test-dir "build/$name" --output-on-failure --output-junit "$junit" -j "$jobs" $selection; then
      outcome="FAILED (tests)"
    fi
    if [ "${CI:-}" = true ] && ! python3 scripts/tests-not-run.py "$junit"; then
      echo "=== $name: tests that did not run fail the run in CI ==="
      [ "$outcome" = passed ] && outcome="FAILED (tests did not run)"
    fi
  else
    outcome="FAILED (build)"
  fi
  local tests="-"
  [ -n "$built" ] && tests=$(minutes $((SECONDS - built)))
  timings+=("$(printf '%-8s build %s, tests %s, %s' "$name" "$(minutes $((${built:-$SECONDS} - began)))" "$tests" "$outcome")")
  [ "$outcome" = passed ] || failed+=("$name")
}

# The language of the machine, as a Chinese user has it: the locale is made where it is missing, so
# that the tools the tests start behave as they would there.
chinese=zh_CN.UTF-8
if ! locale -a 2>/dev/null | grep -x zh_CN.utf8 >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo localedef -i zh_CN -f UTF-8 "$chinese" ||
    echo "test.sh: the $chinese locale cannot be made; that suite still sets LANG=$chinese, but the tools it starts fall back to C" >&2
fi

run_suite release tests_all ""
# The shuffled whole-program runs check the order of the cases, and the install and package tests
# the layout, which the release suite did: one packaging per run. It runs on a machine set to
# Chinese: every test names the language it needs, and no test may take it from the machine.
# (An empty variable counts as unset.)
LANG=$chinese LC_ALL="" LC_MESSAGES="" PELLORA_LANG="" \
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite asan tests_all "-LE shuffled|install" -DPELLORA_SANITIZE=address,undefined -DPELLORA_BUILD_BENCH=OFF
# The test programs switch the image library's uninstrumented thread pool off under TSan
# (tests/tools/ThreadSanitizerSetup.cpp), so that only our hand-offs are checked.
TSAN_OPTIONS=halt_on_error=1 \
  run_suite tsan tests_threads "-L threads" -DPELLORA_SANITIZE=thread -DPELLORA_BUILD_BENCH=OFF
if [ -f tests/fuzz/CMakeLists.txt ]; then
  run_suite fuzz tests_fuzz "-L fuzz" -DPELLORA_BUILD_FUZZ=ON -DPELLORA_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "=== failed suites: ${failed[*]} ==="
  exit 1
fi
echo "=== all suites passed ==="
