#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# BUILD_DIR and SANITIZE as for tools/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
bash tools/build.sh --tests --bench
build=${BUILD_DIR:-build}
export LANG=C.UTF-8
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
