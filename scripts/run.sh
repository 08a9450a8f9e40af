#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it on the embedded demo database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${TSQ_BUILD:-build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSQ_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target stockquery
exec "$build/src/stockquery" "$@"
