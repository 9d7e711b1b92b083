#!/usr/bin/env bash
# Measures --apply and --diff against --json, and prints the ratios. Needs
# hyperfine and python3.
#
#   bench/apply.sh [RUNS]
#
# The tree: the first 2,000 C headers of /usr/include, by name, copied. The
# edits: every comment --json finds in them given a new text one byte longer
# (an "x" after its opening marker). Each run of --apply starts from a fresh
# copy of the tree (hyperfine --prepare, not timed) and writes every file;
# --diff writes the diff to /dev/null; --json the records to /dev/null.
# CCOMMENTS=path/to/ccomments measures that program instead of building the
# bench preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=$root/build/bench/apply
if [ -z "${CCOMMENTS:-}" ]; then
    cmake --workflow --preset bench >/dev/null
fi
program=${CCOMMENTS:-$root/build/bench/ccomments}

rm -rf "$work" && mkdir -p "$work/original"
(cd /usr/include && find . -name '*.h' -type f | LC_ALL=C sort | awk 'NR <= 2000' |
    xargs cp --parents -t "$work/original")
cd "$work"
(cd original && find . -type f -print0 | LC_ALL=C sort -z) > names
(cd original && "$program" --json --files0-from=../names) |
    python3 -c '
import json, sys
for line in sys.stdin:
    record = json.loads(line)
    if "text" in record:
        record["new_text"] = record["text"][:2] + "x" + record["text"][2:]
        print(json.dumps(record))
' > edits.jsonl
echo "$(tr -cd '\0' < names | wc -c) files, $(wc -l < edits.jsonl) comments edited"

hyperfine --runs "$runs" --warmup 1 --export-json results.json \
    --prepare "rm -rf tree && cp -R original tree" \
    -n json "cd tree && '$program' --json --files0-from=../names > /dev/null" \
    -n apply "cd tree && '$program' --apply=../edits.jsonl" \
    -n diff "cd tree && '$program' --apply=../edits.jsonl --diff > /dev/null" >/dev/null
python3 - <<'PY'
import json
times = {r["command"]: r["median"] for r in json.load(open("results.json"))["results"]}
for name in ("apply", "diff"):
    print(f"--{name}: {times[name]:.3f} s, {times[name] / times['json']:.2f} times --json ({times['json']:.3f} s)")
PY
