#!/usr/bin/env bash
# Measures the Python module: find_comments and scan_file on the benchmark
# corpus (>= 200 MB of headers, bench/make_corpus.sh) against the C++ library
# (the comment_positions example, which prints a line per comment), cat, and
# pygments' C++ lexer keeping its comment tokens (pure Python, so timed on
# the first 4 MB and scaled up to the corpus); then comment_bag on a local
# Dask cluster of two workers over the /usr/include headers against one
# Python process and the README's per-file shell loop. Needs hyperfine and
# the python preset built (cmake --workflow --preset python).
#
#   bench/python.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/python
python=/usr/bin/python3
work=$root/build/bench-python
mkdir -p "$work"
export PYTHONPATH=$build/python CCOMMENTS_PROGRAM=$build/ccomments
corpus=$work/corpus.c
[ -s "$corpus" ] || "$root/bench/make_corpus.sh" "$corpus"
sample=$work/sample.c
head -c 4000000 "$corpus" > "$sample"
bytes=$(stat -c %s "$corpus")

echo "== $bytes bytes of headers, median of 3 runs each"
hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/throughput.json" \
    -n cat "sh -c 'cat < $corpus > /dev/null'" \
    -n library "sh -c '$build/tests/comment_positions < $corpus > /dev/null'" \
    -n find_comments "$python -c 'import sys, ccomments; ccomments.find_comments(open(sys.argv[1], \"rb\").read())' $corpus" \
    -n find_comments_no_lines "$python -c 'import sys, ccomments; ccomments.find_comments(open(sys.argv[1], \"rb\").read(), lines=False)' $corpus" \
    -n scan_file "$python -c 'import sys, ccomments; [0 for _ in ccomments.scan_file(sys.argv[1])]' $corpus" \
    -n pygments_4MB "$python -c 'import sys; from pygments.lexers import CppLexer; from pygments.token import Comment; [t for k, t in CppLexer().get_tokens(open(sys.argv[1], encoding=\"latin-1\").read()) if k in Comment]' $sample" \
    >/dev/null
"$python" - "$work/throughput.json" "$bytes" "$(stat -c %s "$sample")" "$corpus" <<'PY'
import json, statistics, sys, ccomments
results = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
corpus_bytes, sample_bytes = int(sys.argv[2]), int(sys.argv[3])
results["pygments"] = results.pop("pygments_4MB") * corpus_bytes / sample_bytes
count = len(ccomments.find_comments(open(sys.argv[4], "rb").read(), lines=False))
for name, seconds in results.items():
    print(f"{name:24} {corpus_bytes / seconds / 1e6:9.1f} MB/s  {seconds / results['library']:6.2f} x library")
for name in ("find_comments", "find_comments_no_lines", "scan_file"):
    print(f"{name} / pygments throughput = {results['pygments'] / results[name]:.0f}")
extra = results["find_comments"] - results["library"]
print(f"{count} comments; find_comments beyond the library: {extra * 1e9 / count:.0f} ns per comment")
PY

echo "== /usr/include/**/*.h: two Dask workers, one Python process, a shell loop"
"$python" - <<'PY'
import glob, os, statistics, subprocess, time
import ccomments, ccomments.dask
from distributed import Client, LocalCluster

files = sorted(glob.glob("/usr/include/**/*.h", recursive=True))
def one_process():
    return sum(1 for path in files for _ in ccomments.scan_file(path))
def timed(function, runs=3):
    times = []
    for _ in range(runs):
        start = time.perf_counter(); function(); times.append(time.perf_counter() - start)
    return statistics.median(times)
single = timed(one_process)
start = time.perf_counter()
with LocalCluster(n_workers=2, threads_per_worker=1, processes=True) as cluster, Client(cluster):
    started = time.perf_counter() - start
    bag = ccomments.dask.comment_bag(files)
    count_on_workers = timed(lambda: bag.count().compute())
    gathered = timed(lambda: bag.compute())
loop = timed(lambda: subprocess.run(
    ["sh", "-c", 'for f; do "$CCOMMENTS_PROGRAM" < "$f" > /dev/null; done', "sh", *files], check=True), runs=1)
print(f"{len(files)} files; cluster start {started:.1f} s (once)")
print(f"one Python process (scan_file)       1.00")
print(f"Dask, 2 workers, counted on workers  {count_on_workers / single:.2f}")
print(f"Dask, 2 workers, records gathered    {gathered / single:.2f}")
print(f"shell loop, a process per file       {loop / single:.2f}")
PY
