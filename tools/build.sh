#!/usr/bin/env bash
# Builds Fixwell into BUILD_DIR (default build/); SANITIZE=1 builds with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
flags=(-DFIXWELL_WERROR=ON)
[ "${SANITIZE:-0}" = 1 ] && flags+=(-DFIXWELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
cmake -S . -B "$build" "${flags[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
