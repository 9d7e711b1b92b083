"""ccomments.dask on a cluster of two worker processes over the /usr/include
headers: the records equal the single-process path's, none lost, none
doubled; and the JSON Lines example writes them all."""

import base64
import glob
import json
import runpy
from collections import Counter

import ccomments
import ccomments.dask
import pytest

distributed = pytest.importorskip("distributed")

HEADERS = "/usr/include/**/*.h"


@pytest.fixture(scope="module")
def headers() -> list[str]:
    """The headers, listed once: packages installed meanwhile would change a
    second listing."""
    return sorted(glob.glob(HEADERS, recursive=True))


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def single_process_records(files: list[str]) -> list[dict]:
    return [
        dict(zip(ccomments.dask.RECORD_FIELDS, (path, *comment[:6], comment.closed)))
        for path in files
        for comment in ccomments.scan_file(path)
    ]


def test_headers_on_two_workers_equal_one_process(client, headers):
    bag = ccomments.dask.comment_bag(headers, files_per_partition=200)
    assert bag.npartitions > 10, "each task handles many files, and there are many tasks"
    records = bag.compute()
    assert len(client.scheduler_info()["workers"]) == 2

    expected = single_process_records(headers)
    assert len(records) == len(expected) > 100000
    doubled = [key for key, count in Counter((r["file"], r["offset"]) for r in records).items() if count > 1]
    assert not doubled
    assert records == expected


def test_glob_reaches_subfolders_and_leaves_folders_out(tmp_path):
    (tmp_path / "sub.h").mkdir()
    (tmp_path / "sub.h" / "b.h").write_bytes(b"/* b */")
    (tmp_path / "a.h").write_bytes(b"// a\n")
    (tmp_path / "c.c").write_bytes(b"/* not matched */")
    records = ccomments.dask.comment_bag(str(tmp_path / "**" / "*.h")).compute(scheduler="sync")
    assert [(r["file"], r["text"]) for r in records] == [
        (str(tmp_path / "a.h"), b"// a\n"),
        (str(tmp_path / "sub.h" / "b.h"), b"/* b */"),
    ]


def test_paths_as_a_list_keep_their_order(tmp_path):
    (tmp_path / "b.c").write_bytes(b"/* b */")
    (tmp_path / "a.c").write_bytes(b"// a\n")
    paths = [tmp_path / "b.c", tmp_path / "a.c"]
    records = ccomments.dask.comment_bag(paths, files_per_partition=1).compute(scheduler="sync")
    assert [(r["file"], r["text"]) for r in records] == [(str(paths[0]), b"/* b */"), (str(paths[1]), b"// a\n")]


def test_unreadable_file_fails_the_computation(tmp_path):
    bag = ccomments.dask.comment_bag([tmp_path / "missing.c"])
    with pytest.raises(OSError):
        bag.compute(scheduler="sync")


def test_jsonl_example_writes_every_comment(client, examples, tmp_path):
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    (tree / "a.c").write_bytes(b"int a; /* \xc3\xa9t\xc3\xa9 */ // two\n")
    (tree / "sub" / "b.h").write_bytes(b"/* \xff not UTF-8 */ x // open")
    (tree / "notes.txt").write_bytes(b"/* not source */")
    example = runpy.run_path(str(examples / "comments_to_jsonl.py"))
    written = example["write_jsonl"](str(tree), str(tmp_path / "out"))
    lines = [json.loads(line) for path in written for line in open(path, encoding="utf-8")]
    texts = [line["text"].encode() if "text" in line else base64.b64decode(line["text_base64"]) for line in lines]
    assert [(line["file"], text) for line, text in zip(lines, texts)] == [
        (str(tree / "a.c"), "/* été */".encode()),
        (str(tree / "a.c"), b"// two\n"),
        (str(tree / "sub" / "b.h"), b"/* \xff not UTF-8 */"),
        (str(tree / "sub" / "b.h"), b"// open"),
    ]
    assert [line["closed"] for line in lines] == [True, True, True, False]


def test_std_gives_the_standards_rules(tmp_path):
    (tmp_path / "a.cpp").write_bytes(b"int n = 0x1'000; // after\n")
    for std, texts in [(None, []), ("c++20", [b"// after\n"])]:
        records = ccomments.dask.comment_bag(str(tmp_path / "a.cpp"), std=std).compute(scheduler="sync")
        assert [r["text"] for r in records] == texts
    with pytest.raises(ValueError, match="c\\+\\+21"):
        ccomments.dask.comment_bag(str(tmp_path / "a.cpp"), std="c++21")


def test_path_that_exists_is_not_a_glob(tmp_path):
    (tmp_path / "a[1].c").write_bytes(b"/* a */")
    (tmp_path / "a1.c").write_bytes(b"/* glob */")
    records = ccomments.dask.comment_bag(str(tmp_path / "a[1].c")).compute(scheduler="sync")
    assert [(r["file"], r["text"]) for r in records] == [(str(tmp_path / "a[1].c"), b"/* a */")]


@pytest.mark.parametrize("count", [0.5, True, "2"])
def test_files_per_partition_must_be_a_whole_number(tmp_path, count):
    with pytest.raises(TypeError):
        ccomments.dask.comment_bag(str(tmp_path / "*.c"), files_per_partition=count)
