#!/usr/bin/env bash
# scripts/build.sh <kind> [ninja targets...]: configures and builds build/<kind>.
# Kinds: release (the program and benches), asan (address + undefined behaviour sanitizers,
# with tests), tsan (thread sanitizer, with tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
shift || true
dir="$root/build/$kind"
case "$kind" in
  release) opts=(-DCMAKE_BUILD_TYPE=Release -DFV_BUILD_TESTS=ON -DFV_BUILD_BENCH=ON) ;;
  debug)   opts=(-DCMAKE_BUILD_TYPE=Debug -DFV_BUILD_TESTS=ON) ;;
  asan)    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFV_BUILD_TESTS=ON "-DFV_SANITIZE=address;undefined") ;;
  tsan)    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DFV_BUILD_TESTS=ON -DFV_SANITIZE=thread) ;;
  *) echo "build.sh: unknown kind '$kind'" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
# -l keeps parallel builds on a shared machine from oversubscribing it.
ninja -C "$dir" -l "$(nproc)" "$@"
