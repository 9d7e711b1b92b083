"""scan_file streams: its peak memory on a 1 GB file is that on a small one."""

import subprocess
import sys

import pytest

# Ordinary source: comments of both kinds, literals, a few hundred bytes a
# block, so that the 1 GB holds millions of comments.
BLOCK = b"""/* A block comment
 * over several lines. */
int f(const char* s) { return s[0] == '"' ? 1 : 0; }  // and a line comment
static const char* text = "not /* a comment */ here";
"""

MEASURE = """
import resource, sys, ccomments
count = sum(1 for _ in ccomments.scan_file(sys.argv[1]))
print(count, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def generate(path, size: int) -> None:
    repeat = (1 << 20) // len(BLOCK)
    megabyte = BLOCK * repeat
    with open(path, "wb") as file:
        for _ in range(size // len(megabyte)):
            file.write(megabyte)


def peak(path) -> tuple[int, int]:
    """Comments found and peak RSS in KiB, in a process of its own."""
    result = subprocess.run([sys.executable, "-c", MEASURE, str(path)], check=True, capture_output=True, text=True)
    count, kib = result.stdout.split()
    return int(count), int(kib)


@pytest.mark.parametrize("big_size", [1 << 30], ids=["1GiB"])
def test_scan_file_memory_is_flat(tmp_path, big_size):
    small, big = tmp_path / "small.c", tmp_path / "big.c"
    generate(small, 16 << 20)
    generate(big, big_size)
    small_count, small_kib = peak(small)
    big_count, big_kib = peak(big)
    assert big_count == small_count * (big_size // (16 << 20))
    # One chunk (1 MiB) and the comments of one chunk at a time, whatever the
    # size: allow a few MiB of noise from the allocator.
    assert big_kib - small_kib < 4 << 10, f"peak RSS {small_kib} KiB on 16 MiB, {big_kib} KiB on 1 GiB"
