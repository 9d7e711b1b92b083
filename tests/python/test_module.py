"""The module against the C++ library: the table of cases, real headers, the
streaming forms under any chunking, and the errors."""

import bisect
import json
import errno
import glob
import pathlib
import pickle
import subprocess
import sys
import threading
import time

import ccomments
import pytest


def positions(comments: list[ccomments.Comment]) -> str:
    """As the table writes them: LINE:COLUMN:KIND:OFFSET:LENGTH, space-separated."""
    return " ".join(f"{c.line}:{c.column}:{c.kind}:{c.offset}:{c.length}" for c in comments)


def program_output(comments: list[ccomments.Comment]) -> bytes:
    """What the program writes for these comments: each one's bytes, and an LF after a block comment."""
    return b"".join(c.text + (b"\n" if c.kind == "block" else b"") for c in comments)


def fed(data: bytes, sizes: list[int], lines: bool = True, std: str | None = None) -> list[ccomments.Comment]:
    """A Scanner fed data in chunks of the given sizes, taken in turn."""
    scanner = ccomments.Scanner(lines=lines, std=std)
    comments, start, turn = [], 0, 0
    while start < len(data):
        size = sizes[turn % len(sizes)]
        comments += scanner.feed(data[start : start + size])
        start, turn = start + size, turn + 1
    return comments + scanner.finish()


def test_case_positions_and_texts(comment_case):
    name, data, output, expected_positions = comment_case
    comments = ccomments.find_comments(data)
    assert positions(comments) == expected_positions
    assert program_output(comments) == output
    for c in comments:
        assert c.text == data[c.offset : c.offset + c.length]
        assert c.closed == (c.text.endswith(b"\n") if c.kind == "line" else len(c.text) >= 4 and c.text.endswith(b"*/"))


@pytest.mark.parametrize("sizes", [[1], [2], [3], [1, 4, 2], [5, 1]], ids=str)
def test_case_streamed_in_chunks(comment_case, sizes):
    data = comment_case[1]
    assert fed(data, sizes) == ccomments.find_comments(data)


def test_case_from_file(comment_case, tmp_path):
    data = comment_case[1]
    (tmp_path / "case.c").write_bytes(data)
    for chunk_size in (1, 3, 1 << 20):
        assert list(ccomments.scan_file(tmp_path / "case.c", chunk_size=chunk_size)) == ccomments.find_comments(data)


def test_case_without_lines(comment_case):
    data = comment_case[1]
    with_lines = ccomments.find_comments(data)
    without = ccomments.find_comments(data, lines=False)
    assert [(c.kind, c.offset, c.length, c.text, c.closed) for c in without] == [
        (c.kind, c.offset, c.length, c.text, c.closed) for c in with_lines
    ]
    assert all(c.line is None and c.column is None for c in without)
    assert fed(data, [2], lines=False) == without


@pytest.fixture(scope="module")
def headers() -> bytes:
    """Real source: the C library's and Linux's headers, concatenated (a few MB)."""
    paths = sorted(glob.glob("/usr/include/*.h") + glob.glob("/usr/include/linux/**/*.h", recursive=True))
    assert paths
    return b"".join(open(path, "rb").read() for path in paths)


def test_headers_equal_the_library_and_the_program(headers, comment_positions, program):
    comments = ccomments.find_comments(headers)
    assert len(comments) > 10000
    library = subprocess.run([comment_positions], input=headers, check=True, capture_output=True).stdout
    assert positions(comments).replace(" ", "\n") + "\n" == library.decode()
    written = subprocess.run([program], input=headers, check=True, capture_output=True).stdout
    assert program_output(comments) == written


def test_headers_streamed(headers, tmp_path):
    whole = ccomments.find_comments(headers)
    assert fed(headers, [4093, 1, 65536]) == whole
    (tmp_path / "headers.h").write_bytes(headers)
    assert list(ccomments.scan_file(tmp_path / "headers.h", chunk_size=4096)) == whole


HARD_CASES = pathlib.Path(__file__).resolve().parents[1] / "clang" / "hard_cases.cpp"


@pytest.mark.parametrize("standard", ["c17", "c++11", "c++20", "gnu++14"])
def test_std_lexes_as_the_program_does(standard, program):
    data = HARD_CASES.read_bytes()
    comments = ccomments.find_comments(data, std=standard)
    written = subprocess.run([program, f"--std={standard}"], input=data, check=True, capture_output=True).stdout
    assert program_output(comments) == written
    assert comments != ccomments.find_comments(data)  # the hard cases are hard: classic differs
    assert fed(data, [1], std=standard) == comments


def test_std_must_name_a_standard():
    with pytest.raises(ValueError, match="c\\+\\+21"):
        ccomments.find_comments(b"", std="c++21")
    with pytest.raises(TypeError):
        ccomments.Scanner(std=20)


def test_threads_scan_together(headers):
    whole = ccomments.find_comments(headers)
    results = [None] * 4

    def scan(index: int) -> None:
        results[index] = ccomments.find_comments(headers)

    threads = [threading.Thread(target=scan, args=(index,)) for index in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [whole] * 4


@pytest.mark.parametrize(
    "data",
    [b"/* a */", bytearray(b"/* a */"), memoryview(b"x/* a */")[1:], "/* a */"],
    ids=["bytes", "bytearray", "memoryview", "str"],
)
def test_inputs_bytes_like_or_str(data):
    assert [c.text for c in ccomments.find_comments(data)] == [b"/* a */"]


def test_str_is_scanned_as_utf8():
    (comment,) = ccomments.find_comments("é = 1; // ü\n")
    assert (comment.offset, comment.column, comment.text) == (8, 9, "// ü\n".encode())


def test_comment_is_a_named_tuple_that_pickles():
    (comment,) = ccomments.find_comments(b"\n  /* x")
    assert tuple(comment) == ("block", 3, 2, 3, 4, b"/* x", False)
    assert pickle.loads(pickle.dumps(comment)) == comment
    assert repr(comment).startswith("ccomments.Comment(kind='block', offset=3")


def test_scanner_starts_over_after_finish():
    scanner = ccomments.Scanner()
    assert scanner.feed(b"x /* a */ /* b") == ccomments.find_comments(b"x /* a */")
    assert scanner.offset == 14
    assert [c.text for c in scanner.finish()] == [b"/* b"]
    assert scanner.feed(b"/* c */") == ccomments.find_comments(b"/* c */")


@pytest.mark.parametrize(
    "call",
    [
        lambda: ccomments.find_comments(12),
        lambda: ccomments.find_comments(None),
        lambda: ccomments.find_comments(b"", lines="yes"),
        lambda: ccomments.Scanner().feed([1, 2]),
        lambda: ccomments.Scanner(True),
        lambda: ccomments.scan_file(3),
        lambda: ccomments.scan_file("x.c", chunk_size=1.5),
    ],
    ids=["int", "None", "lines_str", "feed_list", "positional_lines", "path_int", "chunk_float"],
)
def test_wrong_types_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


def test_chunk_size_must_be_positive(tmp_path):
    with pytest.raises(ValueError):
        ccomments.scan_file(tmp_path, chunk_size=0)


@pytest.mark.parametrize("kind", ["missing", "folder"])
def test_file_that_cannot_be_opened_raises_os_error_naming_it(tmp_path, kind):
    path = tmp_path / "missing.c" if kind == "missing" else tmp_path
    with pytest.raises(OSError) as raised:
        ccomments.scan_file(path)
    assert raised.value.filename == str(path)


def test_read_error_raises_os_error_naming_the_file():
    # The kernel lets /proc/self/mem be opened, then fails the read at
    # address 0.
    iterator = ccomments.scan_file("/proc/self/mem")
    with pytest.raises(OSError) as raised:
        next(iterator)
    assert (raised.value.errno, raised.value.filename) == (errno.EIO, "/proc/self/mem")


@pytest.fixture
def short_switch_interval():
    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.001)
    yield
    sys.setswitchinterval(interval)


def test_scan_releases_the_gil(short_switch_interval):
    # While one thread scans, the other keeps running: its loop spans most of
    # each scan. Were the GIL held (as bytes.count holds it), the loop could
    # run only in a switch interval (1 ms) at either end of each call. The
    # scans repeat until they add up to a measurable time, however fast the
    # machine: one pass over these 64 MB can take well under 20 ms.
    data = b'int x = 1; char *s = "a";\n' * 2_500_000
    windows = []

    def scan() -> None:
        while sum(end - start for start, end in windows) < 0.25:
            start = time.perf_counter()
            assert ccomments.find_comments(data) == []
            windows.append((start, time.perf_counter()))

    thread = threading.Thread(target=scan)
    seen = []
    thread.start()
    while thread.is_alive():
        seen.append(time.perf_counter())
    covered = 0.0
    for start, end in windows:
        first, last = bisect.bisect_left(seen, start), bisect.bisect_right(seen, end)
        covered += seen[last - 1] - seen[first] if last > first else 0.0
    assert covered > 0.5 * sum(end - start for start, end in windows)


def test_version_is_the_programs(program):
    written = subprocess.run([program, "--version"], check=True, capture_output=True, text=True).stdout
    assert written == f"ccomments {ccomments.__version__}\n"


def test_dir_lists_what_the_package_offers():
    listed = dir(ccomments)
    assert set(ccomments.__all__) | {"__version__"} <= set(listed)
    assert not {"os", "Union", "BinaryIO", "Iterator", "annotations"} & set(listed)


def test_doc_is_an_attribute_outside_the_tuple():
    comments = ccomments.find_comments(b"/// a\n//// b\n/** c */ /**/ /*! d */")
    assert [c.doc for c in comments] == [True, False, True, False, True]
    assert len(comments[0]) == 7


def test_line_counts_are_the_programs(headers, program, tmp_path):
    counts = ccomments.count_lines(headers)
    (tmp_path / "headers.h").write_bytes(headers)
    written = subprocess.run([program, "--count", "--json", tmp_path / "headers.h"], check=True, capture_output=True)
    record = json.loads(written.stdout)
    assert counts == (record["lines"], record["code"], record["comment"], record["blank"])
    assert counts.lines == headers.count(b"\n") + (not headers.endswith(b"\n"))
    assert ccomments.count_file_lines(tmp_path / "headers.h", chunk_size=4093) == counts
    assert ccomments.count_lines("// a \\\nb\n", std="c17") == (2, 0, 2, 0)
    assert ccomments.count_lines("// a \\\nb\n") == (2, 1, 1, 0)
