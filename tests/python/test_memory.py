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


ONE_COMMENT = """
import resource, sys, ccomments
how, path = sys.argv[1:]
if how == "scan_file":
    lengths = [comment.length for comment in ccomments.scan_file(path)]
else:
    with open(path, "rb") as file:
        data = file.read()
    lengths = [comment.length for comment in ccomments.find_comments(data)]
print(sum(lengths), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


@pytest.mark.parametrize("how, inputs_held", [("scan_file", 0), ("find_comments", 1)])
def test_a_long_comment_is_held_once(tmp_path, how, inputs_held):
    """A comment over many chunks, its last "*" held back by the scanner
    until the end: its bytes are held once, in the bytes object handed out,
    beside the input find_comments is given."""
    sizes = {"small": 1 << 20, "big": 256 << 20}
    peaks = {}
    for name, size in sizes.items():
        path = tmp_path / f"{name}.c"
        with open(path, "wb") as file:  # a MiB at a time: this process's peak is the child's too
            file.write(b"/*")
            for _ in range(size >> 20):
                file.write(b"a" * (1 << 20))
            file.write(b"*")
        result = subprocess.run(
            [sys.executable, "-c", ONE_COMMENT, how, str(path)], check=True, capture_output=True, text=True
        )
        length, kib = result.stdout.split()
        assert int(length) == size + 3
        peaks[name] = int(kib)
    grown = (peaks["big"] - peaks["small"]) << 10
    copies = grown / (sizes["big"] - sizes["small"]) - inputs_held
    assert copies < 1.2, f"{how}: {copies:.2f} copies of the comment (peak RSS {peaks} KiB)"
