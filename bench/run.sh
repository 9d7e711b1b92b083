#!/usr/bin/env bash
# Measures the program against cat, wc -l and its byte-at-a-time twin, and
# prints the ratios. Needs hyperfine, python3, GNU time and valgrind
# (apt-get install hyperfine python3 time valgrind).
#
#   bench/run.sh [ROUNDS]
#
# Throughput: each command reads the corpus (>= 200 MB) from a file and writes
# into a pipe, as users run it, and then to /dev/null, against wc -l, which
# reads every byte and writes nothing. Rounds of a few runs of each command
# alternate, and the medians over all rounds are compared.
# Instructions per byte: callgrind on the first 40 MB of the corpus, a count
# that does not depend on what else the machine is doing.
# Each form of the scanner the processor runs (the table walk, SSE2, AVX2,
# AVX-512BW, NEON), through bench/ccomments_kernel: instructions per byte,
# classic and --std=c++20, and the time to /dev/null against wc -l.
# Hard inputs: 50 MB of one short pattern repeated, against the reference.
# Each language standard: instructions per byte and time against the classic
# rules; hard inputs for the standards against the reference's --std.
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
kernel_program=$build/bench/ccomments_kernel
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
    printf "ccomments / cat       = %.2f  (target <= 0.60)\n", t["ccomments"] / t["cat"]
    printf "reference / cat       = %.2f\n", t["reference"] / t["cat"]
    printf "reference / ccomments = %.2f\n", t["reference"] / t["ccomments"] }' "$work/throughput.txt"

echo "== to /dev/null against wc -l, $rounds rounds"
for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/devnull-$round.json" \
        -n wc "sh -c 'wc -l < $corpus > /dev/null'" \
        -n ccomments "sh -c '$program < $corpus > /dev/null'" >/dev/null
done
medians "$work"/devnull-*.json | tee "$work/devnull.txt"
awk '{t[$3]=$1} END { printf "ccomments / wc -l = %.2f  (target <= 1.50)\n", t["ccomments"] / t["wc"] }' "$work/devnull.txt"

echo "== instructions per byte (callgrind, first 40 MB of the corpus)"
slice=$work/slice.c
[ -s "$slice" ] || head -c 40000000 "$corpus" > "$slice"
instructions() {  # instructions of one run of "$@" on the slice
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" < "$slice" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}
program_instructions=$(instructions "$program")
wc_instructions=$(instructions wc -l)
awk -v p="$program_instructions" -v w="$wc_instructions" -v n="$(stat -c %s "$slice")" \
    'BEGIN { printf "ccomments %.3f, wc -l %.3f instructions per byte\n", p / n, w / n }'

echo "== each form of the scanner"
for form in portable sse2 avx2 avx512 neon; do
    "$kernel_program" "$form" < /dev/null 2>/dev/null || continue
    form_instructions=$(instructions "$kernel_program" "$form")
    form_standard_instructions=$(instructions "$kernel_program" "$form" c++20)
    hyperfine -N --style none --warmup 1 --runs 5 --export-json "$work/form-$form.json" \
        -n wc "sh -c 'wc -l < $corpus > /dev/null'" \
        -n "$form" "sh -c '$kernel_program $form < $corpus > /dev/null'" >/dev/null
    medians "$work/form-$form.json" > "$work/form-$form.txt"
    awk -v form="$form" -v i="$form_instructions" -v s="$form_standard_instructions" -v n="$(stat -c %s "$slice")" '{t[$3]=$1} END {
        printf "%-9s %.3f instructions per byte (c++20: %.3f), to /dev/null / wc -l = %.2f\n", form, i / n, s / n, t[form] / t["wc"] }' \
        "$work/form-$form.txt"
done

echo "== hard inputs: 50 MB of one pattern repeated, user time, against the reference"
hard_input() {  # name pattern: writes the pattern repeated to 50 MB
    python3 -c 'import sys; p = sys.argv[2].encode().decode("unicode_escape").encode("latin-1"); n = 50_000_000
open(sys.argv[1], "wb").write(p * (n // len(p)))' "$work/hard-$1.c" "$2"
}
hard_input question '?'
hard_input char "'a'"
hard_input string '"\\""'
hard_input block '/**/'
hard_input line '//\n'
hard_input slash '/'
hard_input star_slash '*/'
hard_input trigraph_backslash '"??/"'
hard_input question_slash '?/'
hard_input code_char "a'a'"
against_reference() {  # name [option]: user time on hard-NAME.c, the program's against the reference's
    local name=$1 option=${2:-}
    local input=$work/hard-$name.c label="$name${option:+ $option}"
    hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/hard.json" \
        -n ccomments "sh -c '$program $option < $input > /dev/null'" \
        -n reference "sh -c '$reference $option < $input > /dev/null'" >/dev/null
    python3 - "$work/hard.json" "$label" "$(stat -c %s "$input")" <<'PY'
import json, sys
results = {r["command"]: r["user"] for r in json.load(open(sys.argv[1]))["results"]}
size = int(sys.argv[3])
print(f"{sys.argv[2]:30} ccomments {size / results['ccomments'] / 1e6:8.0f} MB/s user, "
      f"reference {size / results['reference'] / 1e6:6.0f} MB/s, reference / ccomments = "
      f"{results['reference'] / results['ccomments']:.1f}  (target >= 1.0)")
PY
}
for name in question char string block line slash star_slash trigraph_backslash question_slash code_char; do
    against_reference "$name"
done

echo "== language standards: instructions per byte and time to /dev/null against the classic rules"
standards=(c89 c17 c23 c++98 c++14 c++20)
standard_runs=(-n classic "sh -c '$program < $corpus > /dev/null'")
for standard in "${standards[@]}"; do
    standard_runs+=(-n "$standard" "sh -c '$program --std=$standard < $corpus > /dev/null'")
done
for round in $(seq "$rounds"); do
    hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/standards-$round.json" \
        "${standard_runs[@]}" >/dev/null
done
medians "$work"/standards-*.json > "$work/standards.txt"
for standard in "${standards[@]}"; do
    standard_instructions=$(instructions "$program" "--std=$standard")
    awk -v s="$standard" -v i="$standard_instructions" -v n="$(stat -c %s "$slice")" '{t[$3]=$1} END {
        printf "%-7s %.3f instructions per byte, time / classic = %.2f  (target <= 1.25)\n", s, i / n, t[s] / t["classic"] }' \
        "$work/standards.txt"
done

echo "== language standards on hard inputs: 50 MB of one pattern repeated, user time, against the reference"
hard_input separator "0x1'0 "
hard_input separators "1'2'3'4'5'6'7'8'9'0"
hard_input raw 'R"x(a)x" '
hard_input splice 'a\\\n'
hard_input splices '\\\n'
hard_input trigraph_splice '??/\n'
hard_input include '#include <a/b.h>\n'
hard_input has_include '__has_include(<a>)\n'
hard_input less 'a<b'
hard_input backslash '\\'
hard_input hash '#'
hard_input trigraph_backslashes '??/'
hard_input raw_opening 'R"x('
hard_input block_lines '/*\n*/'
hard_input include_opening '#include <'
hard_input prefixed_char "u8'a'"
for name in separator separators raw splice splices trigraph_splice include has_include less backslash hash question \
    question_slash trigraph_backslash char code_char prefixed_char string line block trigraph_backslashes raw_opening \
    block_lines include_opening; do
    for standard in c17 c++20; do
        against_reference "$name" "--std=$standard"
    done
done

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
