#!/usr/bin/env bash
# Builds and runs every test: all of them under the address and undefined-behaviour
# sanitizers, then the concurrent ones again under ThreadSanitizer. Fails on the first error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"

echo "== address and undefined-behaviour sanitizers"
"$root/scripts/build.sh" asan
ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" --test-load "$jobs" --no-tests=error

echo "== thread sanitizer: concurrent tests"
# Only the concurrent test executables (and what they need): one per test folder holding
# *_concurrent_test.cpp, named as tests/CMakeLists.txt names them.
mapfile -t conc < <(cd "$root/tests" && find . -name '*_concurrent_test.cpp' -printf '%h\n' | sort -u |
  sed -e 's|^\./||' -e 's|/|_|g' -e 's|$|_concurrent_tests|')
"$root/scripts/build.sh" tsan "${conc[@]}"
ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" --test-load "$jobs" -L concurrent --no-tests=error

echo "== all tests passed"
