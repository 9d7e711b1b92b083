#!/usr/bin/env bash
# Measures the program over a tree of many files in one run, and prints the
# ratios. Needs hyperfine and GNU time (apt-get install hyperfine time).
#
#   bench/trees.sh [RUNS]
#
# The tree: the C and C++ headers of /usr/include, copied three times (about
# 22,000 files of the size spread of real headers), with its list of names,
# NUL-separated. Warm cache; each output goes to /dev/null.
#   --files0-from and -r against `xargs -0 cat` over the same list, and
#   against `wc -l --files0-from`, one process that reads each file too (cat
#   maps and unmaps a fresh buffer for each file, a cost of its own);
#   -Hn and --json against the plain output, --count -r against -r;
#   --strip against `xargs -0 cat`;
#   the README's old per-file loop against --files0-from, on 1,000 files;
#   peak RSS over every file against peak RSS over one;
#   -r in a git work tree (one copy of the headers) with 1,000 lines of
#   .gitignore spread over its folders, against --no-ignore in the same run,
#   at -j1 and at the default.
#   -j2 and the default against -j1 over /usr/include itself (-r), time and
#   peak RSS, and -j2 over ten files of 4 MB.
# CCOMMENTS=path/to/ccomments measures that program instead of building the
# bench preset.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=$root/build/bench/trees
mkdir -p "$work"
if [ -z "${CCOMMENTS:-}" ]; then
    cmake --workflow --preset bench >/dev/null
fi
program=${CCOMMENTS:-$root/build/bench/ccomments}

tree=$work/tree
list=$work/list
if [ ! -s "$list" ]; then
    rm -rf "$tree"
    (cd /usr/include && find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' -o -name '*.tcc' \
        -o -name '*.inl' -o -name '*.def' \) -print0 | LC_ALL=C sort -z) > "$work/headers"
    for copy in 1 2 3; do
        mkdir -p "$tree/$copy"
        tar -C /usr/include --null -T "$work/headers" -cf - | tar -C "$tree/$copy" -xf -
    done
    find "$tree" -type f -print0 | LC_ALL=C sort -z > "$list"
fi
count=$(tr -cd '\0' < "$list" | wc -c)
bytes=$(xargs -0 cat < "$list" | wc -c)
echo "== tree: $count files, $bytes bytes, $((bytes / count)) bytes on average"

# Each command as a script of its own, so hyperfine runs it without quoting.
command_script() {  # name, then the command line
    local name=$1
    shift
    printf '#!/bin/sh\n%s\n' "$*" > "$work/$name.sh"
    chmod +x "$work/$name.sh"
}
# Runs two of those scripts, alternately, and prints the median time of the
# first over the second's.
compare() {  # label, first, second, [target words], [runs]
    local label=$1 first=$2 second=$3 target=${4:-} times=${5:-$runs}
    hyperfine -N --style none --warmup 1 --runs "$times" --export-json "$work/$first-$second.json" \
        -n "$first" "$work/$first.sh" -n "$second" "$work/$second.sh" >/dev/null
    python3 - "$work/$first-$second.json" "$label" "$target" <<'PY'
import json, statistics, sys
t = [statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]]
print(f"{sys.argv[2]} = {t[0] / t[1]:.2f}  {sys.argv[3]}".rstrip())
PY
}
command_script cat "xargs -0 cat < '$list' > /dev/null"
command_script wc "wc -l --files0-from='$list' > /dev/null"
command_script files0 "'$program' --files0-from='$list' > /dev/null"
# The tree lies in this project's build/, which its .gitignore ignores:
# --no-ignore, so that -r reads it as a tree outside any work tree.
command_script recursive "'$program' -r --no-ignore '$tree' > /dev/null"
command_script count "'$program' --count -r --no-ignore '$tree' > /dev/null"
command_script located "'$program' -Hn --files0-from='$list' > /dev/null"
command_script json "'$program' --json --files0-from='$list' > /dev/null"
command_script strip "'$program' --strip --files0-from='$list' > /dev/null"

hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$work/trees.json" \
    -n cat "$work/cat.sh" -n wc "$work/wc.sh" -n files0 "$work/files0.sh" -n recursive "$work/recursive.sh" -n count "$work/count.sh" \
    -n located "$work/located.sh" -n json "$work/json.sh" -n strip "$work/strip.sh" >/dev/null
python3 - "$work/trees.json" <<'PY'
import json, statistics, sys
t = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
print(f"--files0-from / xargs cat = {t['files0'] / t['cat']:.2f}  (target <= 1.5)")
print(f"--files0-from / wc -l     = {t['files0'] / t['wc']:.2f}")
print(f"-r / xargs cat            = {t['recursive'] / t['cat']:.2f}")
print(f"--count -r / -r           = {t['count'] / t['recursive']:.2f}  (target <= 2)")
print(f"-Hn / plain               = {t['located'] / t['files0']:.2f}  (target <= 2)")
print(f"--json / plain            = {t['json'] / t['files0']:.2f}  (target <= 2)")
print(f"--strip / xargs cat       = {t['strip'] / t['cat']:.2f}  (target <= 1.5)")
PY

echo "== the per-file loop against one run, on the first 1,000 files"
head -z -n 1000 "$list" > "$work/list1000"
command_script loop "xargs -0 sh -c 'for f; do \"\$0\" < \"\$f\"; done' '$program' < '$work/list1000' > /dev/null"
command_script files1000 "'$program' --files0-from='$work/list1000' > /dev/null"
compare "per-file loop / --files0-from" loop files1000 "" 3

echo "== memory: peak RSS"
first=$(head -z -n 1 "$list" | tr -d '\0')
one_kib=$(/usr/bin/time -f %M "$program" "$first" 2>&1 >/dev/null)
for option in "" -Hn --json --strip --count; do
    all_kib=$(/usr/bin/time -f %M "$program" -j1 $option --files0-from="$list" 2>&1 >/dev/null)
    echo "${option:-plain}: $count files ${all_kib} KiB, one file ${one_kib} KiB, difference $((all_kib - one_kib)) KiB (target <= 1024)"
done

echo "== -r in a git work tree with 1,000 lines of .gitignore, against --no-ignore"
# One copy of the headers, untracked (git lists what it ignores among every
# file of the tree: its most work), each folder given .gitignore lines in
# turn until there are 1,000: every kind of pattern, none matching a file, so
# that both commands read the same files and the ratio is the cost of asking
# git.
ignore_tree=$work/ignore-tree
if [ ! -d "$ignore_tree/.git" ]; then
    rm -rf "$ignore_tree"
    cp -a "$tree/1" "$ignore_tree"
    git -C "$ignore_tree" init -q
    (cd "$ignore_tree" && find . -path ./.git -prune -o -type d -print | LC_ALL=C sort) |
        awk -v root="$ignore_tree" '{ folder[NR] = $0 }
            END {
                split("*.gen%d /build%d/ tmp%d/** !keep%d.h **/cache%d obj%d[0-9].h docs%d/*.txt \\#x%d", kinds, " ")
                for (i = 0; i < 1000; i++) {
                    printf kinds[i % 8 + 1] "\n", i >> (root "/" folder[i % NR + 1] "/.gitignore")
                }
            }'
fi
echo "$(find "$ignore_tree" -name .gitignore -print0 | xargs -0 cat | wc -l) lines in $(find "$ignore_tree" -name .gitignore | wc -l) .gitignore files"
# At -j1, where nothing else hides git's time, and at the default.
command_script ignoring1 "'$program' -j1 -r '$ignore_tree' > /dev/null"
command_script no_ignore1 "'$program' -j1 -r --no-ignore '$ignore_tree' > /dev/null"
compare "-j1 -r with .gitignore / --no-ignore" ignoring1 no_ignore1 "(target <= 1.2)"
command_script ignoring "'$program' -r '$ignore_tree' > /dev/null"
command_script no_ignore "'$program' -r --no-ignore '$ignore_tree' > /dev/null"
compare "-r with .gitignore / --no-ignore" ignoring no_ignore "(target <= 1.2)"
echo "== -j2 against -j1: -r /usr/include, time and peak RSS; the default ($(nproc) processors) too"
command_script jobs1 "'$program' -j1 -r /usr/include > /dev/null"
command_script jobs2 "'$program' -j2 -r /usr/include > /dev/null"
command_script jobs_default "'$program' -r /usr/include > /dev/null"
compare "-j2 / -j1" jobs2 jobs1 "(target <= 0.75)"
compare "default -j / -j1" jobs_default jobs1
one_kib=$(/usr/bin/time -f %M "$program" -j1 -r /usr/include 2>&1 >/dev/null)
two_kib=$(/usr/bin/time -f %M "$program" -j2 -r /usr/include 2>&1 >/dev/null)
echo "peak RSS: -j1 ${one_kib} KiB, -j2 ${two_kib} KiB, difference $((two_kib - one_kib)) KiB (target <= 2048)"

echo "== -j2 against -j1: ten files of 4 MB, the headers run together"
big=$work/big
if [ ! -s "$big/part9.c" ]; then
    mkdir -p "$big"
    # cat's end by SIGPIPE once head has its bytes is no failure: outside
    # the pipeline, which pipefail watches.
    head -c 40000000 < <(xargs -0 cat < "$list" 2>/dev/null) | split -b 4000000 -a 1 -d --additional-suffix=.c - "$big/part"
fi
command_script big1 "'$program' -j1 '$big'/part*.c > /dev/null"
command_script big2 "'$program' -j2 '$big'/part*.c > /dev/null"
compare "-j2 / -j1 on large files" big2 big1
