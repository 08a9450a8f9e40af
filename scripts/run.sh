#!/usr/bin/env bash
# Sets up the machine, builds the program and runs it on the embedded demo database.
# Arguments go to the program, which runs in the folder it was started from, so relative
# file names (--db demo.db, --out stock.csv) mean what they say there.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
build=${TSQ_BUILD:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSQ_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target stockquery >&2
cd "$here"
exec "$build/src/stockquery" "$@"
