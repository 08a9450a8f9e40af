#!/usr/bin/env bash
# Sets up the machine, checks the formatting (scripts/format-check.sh), builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The formatting is part of the test: a file clang-format would change fails it.
scripts/format-check.sh
build=${TSQ_TEST_BUILD:-build-test}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTSQ_SANITIZE=ON -DTSQ_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
