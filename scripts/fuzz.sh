#!/usr/bin/env bash
# Runs the libFuzzer targets for a fixed time each and reports what they did:
#   scripts/fuzz.sh [SECONDS]        (default 60 per target; TSQ_FUZZ_SECONDS also sets it)
# tsql_fuzz feeds T-SQL batches to the dialect layer (tokenizer, parser, translator);
# filter_fuzz feeds filter texts to the record set. Both start from the seed corpora in
# fuzz/corpus/ (report batches and filters the program builds) and are built with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/. One process per target,
# run one after the other at low priority: the machine's cores are shared.
# Exit status: 0 when both ran to the end without a crash, 1 otherwise; a crashing input is
# left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${TSQ_FUZZ_SECONDS:-60}}
build=build-fuzz
command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed (apt-get install clang)"; exit 2; }
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTSQ_FUZZ=ON "${launcher[@]}" >/dev/null
nice cmake --build "$build" -j 2 --target tsql_fuzz filter_fuzz
mkdir -p "$build/artifacts"
status=0
for target in tsql_fuzz filter_fuzz; do
  seeds=fuzz/corpus/${target%_fuzz}
  work=$build/corpus-${target%_fuzz}
  mkdir -p "$work"
  log=$build/$target.log
  echo "fuzz: $target for $seconds s (seeds: $(ls "$seeds" | wc -l) files in $seeds)"
  # The work corpus grows across runs; the seeds in the repository stay as they are.
  # AddressSanitizer keeps freed blocks in a quarantine (256 MB by default) to catch late
  # uses; a translation frees some 25 times its input in strings of every length, and the
  # quarantine spreads them over so many block sizes that the resident size climbs for a
  # long time (tsql_fuzz: 815 MB after 15,000 batches) although the program's own memory
  # stays flat (85 MB with no quarantine). A small quarantine still catches a use soon after
  # a free and keeps a long run far from the resident-size limit (150 MB after 15,000).
  if ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=8 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     nice "$build/fuzz/$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 \
       -artifact_prefix="$build/artifacts/$target-" >"$log" 2>&1; then
    result="ended without a crash"
  else
    result="FAILED (see $log and $build/artifacts/)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cover=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  echo "fuzz: $target: $runs executions, ${cover:-cov: ?}, corpus $(ls "$work" | wc -l) files: $result"
done
exit $status
