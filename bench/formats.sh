#!/usr/bin/env bash
# Measures the output formats against the plain output, and prints the
# ratios: on the corpus (--json, --strip and -Hn against the plain comments,
# to /dev/null), and on a held run, the input that once made --strip
# quadratic: a comment of 64 MiB with no line feed, by the classic rules, and
# "// x \" + 64 MiB of spaces + LF, which a standard holds as one piece until
# the line end settles the splice. Needs hyperfine and python3.
#
#   bench/formats.sh [PROGRAM...]
#
# With no PROGRAM, builds the bench preset and measures its program; with
# several (a build before a change and one after), measures each in turn on
# the same inputs. CORPUS names another corpus than bench/make_corpus.sh's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/bench/measurements
mkdir -p "$work"
if [ $# -eq 0 ]; then
    cmake --workflow --preset bench >/dev/null
    set -- "$root/build/bench/ccomments"
fi
corpus=${CORPUS:-$work/corpus.c}
[ -s "$corpus" ] || "$root/bench/make_corpus.sh" "$corpus"
held=$work/held-line.c
unsplit=$work/held-block.c
if [ ! -s "$held" ]; then
    { printf '// x \\'; head -c 67108864 /dev/zero | tr '\0' ' '; printf '\nint y;\n'; } > "$held"
    { printf '/*'; head -c 67108864 /dev/zero | tr '\0' 'a'; printf '*/\n'; } > "$unsplit"
fi

ratios() {  # label json: each command's mean against the first's
    python3 - "$@" <<'PY'
import json, sys
results = json.load(open(sys.argv[2]))["results"]
base = results[0]["mean"]
print(sys.argv[1] + ": " + ", ".join(f"{r['command']} {r['mean'] / base:.2f}" for r in results) +
      f"  ({results[0]['command']} {base * 1000:.0f} ms)")
PY
}

for program in "$@"; do
    echo "== $program"
    hyperfine -N --style none --warmup 1 --runs 5 --export-json "$work/formats.json" \
        -n plain "sh -c '$program < $corpus > /dev/null'" \
        -n json "sh -c '$program --json < $corpus > /dev/null'" \
        -n strip "sh -c '$program --strip < $corpus > /dev/null'" \
        -n Hn "sh -c '$program -Hn < $corpus > /dev/null'" >/dev/null
    ratios "corpus, $(stat -c %s "$corpus") bytes" "$work/formats.json"
    hyperfine -N --style none --runs 3 --export-json "$work/held.json" \
        -n plain "sh -c '$program < $unsplit > /dev/null'" \
        -n strip "sh -c '$program --strip < $unsplit > /dev/null'" >/dev/null
    ratios "64 MiB comment with no LF" "$work/held.json"
    hyperfine -N --style none --runs 3 --export-json "$work/held.json" \
        -n "plain --std=c++20" "sh -c '$program --std=c++20 < $held > /dev/null'" \
        -n "strip --std=c++20" "sh -c '$program --std=c++20 --strip < $held > /dev/null'" >/dev/null
    ratios "64 MiB held splice" "$work/held.json"
done
