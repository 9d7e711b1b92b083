#!/usr/bin/env bash
# Measures the program against cat and against its byte-at-a-time twin, and
# prints the ratios. Needs hyperfine, python3 and GNU time
# (apt-get install hyperfine python3 time).
#
#   bench/run.sh [ROUNDS]
#
# Throughput: each command reads the corpus (>= 200 MB) from a file and writes
# into a pipe, as users run it. Rounds of a few runs of each command alternate,
# and the medians over all rounds are compared.
# Start-up: 300 runs on a 20 KB source file.
# Memory: peak RSS on the corpus against peak RSS on empty input.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
build=$root/build/bench
program=$build/ccomments
reference=$build/ccomments_reference
work=$build/measurements
mkdir -p "$work"

cmake --workflow --preset bench >/dev/null
cmake --build --preset bench --target ccomments_reference >/dev/null
corpus=$work/corpus.c
[ -s "$corpus" ] || "$root/bench/make_corpus.sh" "$corpus"
small=$work/small.c
head -c 20480 "$corpus" > "$small"

medians() {  # prints "name median_seconds" for each command in the JSON files
    python3 - "$@" <<'PY'
import json, statistics, sys
times = {}
for path in sys.argv[1:]:
    for result in json.load(open(path))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
for command, samples in times.items():
    print(f"{statistics.median(samples):.6f} {len(samples)} {command}")
PY
}

echo "== throughput: $(stat -c %s "$corpus") bytes through a pipe, $rounds rounds"
for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/throughput-$round.json" \
        -n cat "sh -c 'cat < $corpus | cat > /dev/null'" \
        -n ccomments "sh -c '$program < $corpus | cat > /dev/null'" \
        -n reference "sh -c '$reference < $corpus | cat > /dev/null'" >/dev/null
done
medians "$work"/throughput-*.json | tee "$work/throughput.txt"
awk '{t[$3]=$1} END {
    printf "ccomments / cat       = %.2f  (target <= 1.50)\n", t["ccomments"] / t["cat"]
    printf "reference / cat       = %.2f\n", t["reference"] / t["cat"]
    printf "reference / ccomments = %.2f\n", t["reference"] / t["ccomments"] }' "$work/throughput.txt"

echo "== start-up: 300 runs on a 20 KB file (each run through sh; 'sh' alone shows its share)"
hyperfine -N --style none --warmup 20 --runs 300 --export-json "$work/startup.json" \
    -n sh "sh -c ': < $small > /dev/null'" \
    -n cat "sh -c 'cat < $small > /dev/null'" \
    -n ccomments "sh -c '$program < $small > /dev/null'" >/dev/null
medians "$work/startup.json" | tee "$work/startup.txt"
awk '{t[$3]=$1} END {
    printf "ccomments / cat = %.2f  (target <= 1.00)\n", t["ccomments"] / t["cat"]
    printf "without sh: ccomments / cat = %.2f\n", (t["ccomments"] - t["sh"]) / (t["cat"] - t["sh"]) }' "$work/startup.txt"

echo "== memory: peak RSS"
corpus_kib=$(/usr/bin/time -f %M "$program" < "$corpus" 2>&1 >/dev/null)
empty_kib=$(/usr/bin/time -f %M "$program" < /dev/null 2>&1 >/dev/null)
echo "corpus ${corpus_kib} KiB, empty input ${empty_kib} KiB, difference $((corpus_kib - empty_kib)) KiB (target <= 2048)"

echo "== scanner on in-memory text"
"$build/bench/scanner_benchmark" --benchmark_min_time=0.5
