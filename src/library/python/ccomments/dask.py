"""The comments of many files as a Dask bag, for trees larger than one machine.

    >>> import ccomments.dask
    >>> bag = ccomments.dask.comment_bag("/usr/include/**/*.h")   # or a folder: "/usr/include"
    >>> todos = bag.filter(lambda r: b"TODO" in r["text"]).count().compute()

Each record is a dict: file (the path as given or globbed), kind, offset,
line, column, length, text (bytes) and closed, as in ccomments.Comment. Each
partition scans many files, in one task, so that the scheduler's cost per
task is spread over them; records come in the order of the paths (a glob's
sorted), and of the comments in each file. Needs dask[bag] (Debian: python3-dask;
with python3-distributed for a cluster).
"""

from __future__ import annotations

import glob
import os
from collections.abc import Iterable
from typing import Union

import dask.bag

from . import DEFAULT_CHUNK_SIZE, Scanner, scan_file, source_files

__all__ = ["comment_bag", "RecordList", "RECORD_FIELDS"]

RECORD_FIELDS = ("file", "kind", "offset", "line", "column", "length", "text", "closed")

PathsType = Union[str, "os.PathLike[str]", Iterable[Union[str, "os.PathLike[str]"]]]


def comment_bag(
    paths: PathsType,
    *,
    files_per_partition: int = 256,
    lines: bool = True,
    chunk_size: int = DEFAULT_CHUNK_SIZE,
    std: str | None = None,
) -> dask.bag.Bag:
    """A bag of the comment records of the files named by paths.

    paths is a glob pattern ("**" reaches into subfolders; folders it matches
    are left out), a path (a file that exists is taken as it stands, even
    when its name holds glob characters such as "[1]"; a folder stands for
    the files ccomments.source_files yields under it, those the program's
    -r reads), or the paths themselves. std names a language standard, as for find_comments. A file
    that cannot be read makes the computation raise OSError, naming it.
    """
    if isinstance(files_per_partition, bool) or not isinstance(files_per_partition, int):
        raise TypeError(f"files_per_partition must be an int, not {type(files_per_partition).__name__!r}")
    if files_per_partition <= 0:
        raise ValueError(f"files_per_partition must be positive, not {files_per_partition}")
    Scanner(std=std)  # an unknown standard raises here, not in the workers
    files = _expand(paths)
    if not files:
        return dask.bag.from_sequence([], npartitions=1)
    return dask.bag.from_sequence(files, partition_size=files_per_partition).map_partitions(
        _records_of_files, lines=lines, chunk_size=chunk_size, std=std
    )


def _expand(paths: PathsType) -> list[str]:
    if isinstance(paths, (str, os.PathLike)):
        pattern = os.fspath(paths)
        if os.path.isfile(pattern):
            return [pattern]
        if os.path.isdir(pattern):
            return list(source_files(pattern))
        return sorted(path for path in glob.glob(pattern, recursive=True) if not os.path.isdir(path))
    if isinstance(paths, bytes):
        raise TypeError("paths must be a str pattern or an iterable of paths, not bytes")
    return [os.fspath(path) for path in paths]


class RecordList(list):
    """A partition's records: a list that Dask sends between processes as one
    pickle. A plain list Dask's transport walks element by element, which
    made gathering the records of /usr/include eight times as slow.
    """

    __slots__ = ()


def _records_of_files(files: list[str], *, lines: bool, chunk_size: int, std: str | None) -> RecordList:
    return RecordList(
        {
            "file": path,
            "kind": comment.kind,
            "offset": comment.offset,
            "line": comment.line,
            "column": comment.column,
            "length": comment.length,
            "text": comment.text,
            "closed": comment.closed,
        }
        for path in files
        for comment in scan_file(path, lines=lines, chunk_size=chunk_size, std=std)
    )
