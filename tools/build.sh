#!/usr/bin/env bash
# Builds Fixwell into BUILD_DIR (default build/): the programs, and with
# --tests and --bench the test suite and the benchmarks too.
#   tools/build.sh [--jobs N] [--tests] [--bench] [--progress]
# --jobs N (or JOBS=N) runs N compilers at once, the machine's cores unless
# given; --progress shows one line that says how far the build is;
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
tests=OFF bench=OFF progress=0
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=${2:?--jobs needs a number}; shift ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    --tests) tests=ON ;;
    --bench) bench=ON ;;
    --progress) progress=1 ;;
    *) echo "tools/build.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
case $jobs in '' | *[!0-9]* | 0) echo "tools/build.sh: --jobs takes a number, not '$jobs'" >&2; exit 2 ;; esac
flags=(-DFIXWELL_WERROR=ON -DFIXWELL_TESTS=$tests -DFIXWELL_BENCH=$bench)
[ "${SANITIZE:-0}" = 1 ] && flags+=(-DFIXWELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
cmake -S . -B "$build" "${flags[@]}" >/dev/null
if [ "$progress" = 0 ]; then
  exec cmake --build "$build" -j "$jobs"
fi
# One line, rewritten as make reports each step ("[ 42%] Building CXX object
# .../files.cpp.o"); the whole output is kept for a failure.
log=$build/build.log
status=0
cmake --build "$build" -j "$jobs" >"$log" 2>&1 &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
  step=$(grep '^\[ *[0-9]*%\]' "$log" 2>/dev/null | tail -n 1 || true)
  percent=$(printf '%s' "$step" | grep -o '[0-9]*%' || true)
  file=$(printf '%s' "$step" | sed -E 's#.*/([^/]+)\.o$#\1#; s#.*Linking CXX [a-z ]*library (.*)#linking \1#;
    s#.*Linking CXX executable (.*)#linking \1#; s#.*Built target (.*)#built \1#; s#^\[.*%\] ##')
  printf '\rBuilding Fixwell (%d compilers): %4s %-40.40s' "$jobs" "${percent:-0%}" "$file"
  sleep 0.5
done
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  printf '\rThe build failed; its output (%s):\n' "$log"
  tail -n 40 "$log"
  exit "$status"
fi
printf '\rBuilt Fixwell in %s.%-50s\n' "$build" ""
