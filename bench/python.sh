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
# Wall time, and processor time (user + system): on a shared machine the two
# part, and the processor time is the steadier.
import json, statistics, sys, ccomments
wall, cpu = {}, {}
for result in json.load(open(sys.argv[1]))["results"]:
    wall[result["command"]] = statistics.median(result["times"])
    cpu[result["command"]] = result["user"] + result["system"]
corpus_bytes, sample_bytes = int(sys.argv[2]), int(sys.argv[3])
for measure in (wall, cpu):
    measure["pygments"] = measure.pop("pygments_4MB") * corpus_bytes / sample_bytes
count = len(ccomments.find_comments(open(sys.argv[4], "rb").read(), lines=False))
print(f"{'':24} {'wall MB/s':>10} {'x library':>10} {'cpu MB/s':>10} {'x library':>10}")
for name in wall:
    print(f"{name:24} {corpus_bytes / wall[name] / 1e6:10.1f} {wall[name] / wall['library']:10.2f}"
          f" {corpus_bytes / cpu[name] / 1e6:10.1f} {cpu[name] / cpu['library']:10.2f}")
for name in ("find_comments", "find_comments_no_lines", "scan_file"):
    print(f"{name} against pygments: {wall['pygments'] / wall[name]:.0f} x (wall), {cpu['pygments'] / cpu[name]:.0f} x (cpu)")
for name in ("find_comments", "scan_file"):
    print(f"{name} beyond the library: {(cpu[name] - cpu['library']) * 1e9 / count:.0f} ns of processor time per comment"
          f" ({count} comments)")
PY

echo "== /usr/include/**/*.h: two Dask workers, one Python process, a shell loop"
cat > "$work/dask_bench.py" <<'PY'
# Dask's worker processes import the main module: a file, its work under a
# guard.
import glob, statistics, subprocess, time
import ccomments, ccomments.dask
from distributed import Client, LocalCluster


def timed(function, runs=3):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    files = sorted(glob.glob("/usr/include/**/*.h", recursive=True))
    bag = ccomments.dask.comment_bag(files)
    scanned = timed(lambda: sum(1 for path in files for _ in ccomments.scan_file(path)))
    records = timed(lambda: bag.compute(scheduler="sync"))
    start = time.perf_counter()
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True) as cluster, Client(cluster):
        started = time.perf_counter() - start
        counted = timed(lambda: bag.count().compute())
        gathered = timed(lambda: bag.compute())
    loop = timed(lambda: subprocess.run(
        ["sh", "-c", 'for f; do "$CCOMMENTS_PROGRAM" < "$f" > /dev/null; done', "sh", *files], check=True), runs=1)
    print(f"{len(files)} files; wall time against one Python process scanning them with scan_file")
    print(f"one process, scan_file, comments dropped   1.00")
    print(f"one process, the bag's records, gathered   {records / scanned:.2f}")
    print(f"2 Dask workers, records counted there      {counted / scanned:.2f}")
    print(f"2 Dask workers, records gathered           {gathered / scanned:.2f}")
    print(f"shell loop, a ccomments process per file   {loop / scanned:.2f}")
    print(f"(starting the cluster, once: {started / scanned:.2f})")


if __name__ == "__main__":
    main()
PY
"$python" "$work/dask_bench.py"
