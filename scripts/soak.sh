#!/usr/bin/env bash
# Soak check: builds kensa_soak (bench/Soak.cpp) and runs INSPECTIONS inspections in one process
# (default 1000). It prints the resident memory before, after 100 and after all inspections and
# fails when a result changes or the memory keeps growing.
#   scripts/soak.sh [INSPECTIONS]
#   KENSA_BUILD_DIR   build directory (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${KENSA_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target kensa_soak
exec nice -n 10 "$build/bench/kensa_soak" "${1:-1000}"
