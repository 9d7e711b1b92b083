#!/usr/bin/env bash
# Makes the benchmark corpus: every file under the system's C++, Linux and
# LLVM headers, sorted by path, concatenated, and the whole repeated until it
# is at least the given size.
#
#   bench/make_corpus.sh OUTPUT [MIN_BYTES]   (default 200 MB)
set -euo pipefail
output=$1
min_bytes=${2:-200000000}
sources=(/usr/include/c++ /usr/include/linux /usr/include/llvm-14)
for dir in "${sources[@]}"; do
    [ -d "$dir" ] || { echo "make_corpus: $dir is missing" >&2; exit 1; }
done
once=$(mktemp)
trap 'rm -f "$once"' EXIT
find "${sources[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 cat > "$once"
: > "$output"
while [ "$(stat -c %s "$output")" -lt "$min_bytes" ]; do
    cat "$once" >> "$output"
done
echo "corpus: $output, $(stat -c %s "$output") bytes"
