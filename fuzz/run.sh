#!/usr/bin/env bash
# Runs each fuzz target in turn for SECONDS (default 60), starting from the
# seeds and the regression inputs. An input that makes a target fail (a
# difference, a sanitizer report, a timeout) is kept in fuzz/regressions/,
# where the replay tests run it from then on, and the script fails.
#
# Usage: cmake --workflow --preset fuzz && fuzz/run.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/fuzz/fuzz
status=0
for target in scanner_fuzzer text_input_fuzzer apply_edits_fuzzer; do
    corpus=build/fuzz/corpus/$target  # what the fuzzer learns, kept between runs
    mkdir -p "$corpus"
    echo "== $target, $seconds s"
    if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="fuzz/regressions/$target-" "$corpus" "$build/seeds" fuzz/regressions; then
        echo "== $target failed: the input is kept in fuzz/regressions/" >&2
        status=1
    fi
done
exit "$status"
