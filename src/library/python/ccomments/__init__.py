"""The comments of C and C++ source, with their positions, exact to the byte.

The scanner is the ccomments C++ library: the same rules as the ccomments
program, at the library's speed, in constant memory when streaming.

    >>> import ccomments
    >>> [c.text for c in ccomments.find_comments(b'int x; /* one */ // two\\n')]
    [b'/* one */', b'// two\\n']

A Comment is a named tuple of kind ('block' or 'line'), offset (bytes before
its opening '/'), line and column (1-based, the column in bytes; None when
lines=False), length, text (its bytes, as in the input) and closed (False
when the end of the input cut it off). Scanning releases the GIL, so other
threads run meanwhile; ccomments.dask spreads many files over a Dask cluster.

source_files(folder) yields the files under a folder that the program's -r
reads, chosen by the same rules (extensions, mode lines, include, exclude
and exclude_dir globs, git's ignore files), in the same order:

    >>> comments = [c for path in ccomments.source_files("src") for c in ccomments.scan_file(path)]

apply_edits(data, edits) changes comments and never code: each edit pairs a
Comment with its new bytes, and the result must scan as the same code with
the new comments in place, or EditRefused says which edit and why:

    >>> data = b'int x; /* recieve */\\n'
    >>> ccomments.apply_edits(data, [(c, c.text.replace(b'recieve', b'receive')) for c in ccomments.find_comments(data)])
    b'int x; /* receive */\\n'
"""

from __future__ import annotations

import os
import tempfile
from collections.abc import Iterator
from typing import BinaryIO, NamedTuple, Union

from . import _core
from ._core import Comment, Scanner, __version__, find_comments
from ._walk import source_files

__all__ = [
    "Comment",
    "Scanner",
    "find_comments",
    "scan_file",
    "source_files",
    "LineCounts",
    "count_lines",
    "count_file_lines",
    "DEFAULT_CHUNK_SIZE",
    "apply_edits",
    "apply_file_edits",
    "EditRefused",
]




def __dir__() -> list[str]:
    """What the package offers (ccomments.dask once imported), without the
    names its own code imports."""
    names = globals()
    offered = [*__all__, *(name for name in names if name.startswith("__") and name.endswith("__"))]
    return sorted({*offered, *(["dask"] if "dask" in names else [])})

# Large enough that the calls per chunk cost nothing beside the scan, small
# enough to stay in the processor's caches.
DEFAULT_CHUNK_SIZE = 1 << 20

PathType = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def scan_file(
    path: PathType, *, chunk_size: int = DEFAULT_CHUNK_SIZE, lines: bool = True, std: str | None = None
) -> Iterator[Comment]:
    """Yields the comments of the file at path, in order, reading it in chunks.

    Memory stays constant however large the file: one chunk, plus the
    comment being read when it spans chunks. The file is opened at once, so
    a file that cannot be opened raises OSError (naming it) here; a read that
    fails later raises OSError naming it from the iteration. std is a
    language standard's name, as for find_comments.
    """
    if isinstance(chunk_size, bool) or not isinstance(chunk_size, int):
        raise TypeError(f"chunk_size must be an int, not {type(chunk_size).__name__!r}")
    if chunk_size <= 0:
        raise ValueError(f"chunk_size must be positive, not {chunk_size}")
    name = os.fspath(path)
    # Opened here rather than in the generator, so that the error comes with
    # the call; the generator closes it.
    scanner = Scanner(lines=lines, std=std)  # a bad std raises before the file is opened
    file = open(name, "rb", buffering=0)
    return _comments_of(file, name, chunk_size, scanner)


def _buffer_size(file: BinaryIO, chunk_size: int) -> int:
    """chunk_size, or less for a smaller file: one byte more than it holds,
    so that the end shows in the second read.

    Many small files are the usual case, and a full chunk for each costs an
    mmap, page faults and munmap per file wherever malloc's trim threshold is
    low (Dask's workers set it to 64 KiB): fifty times the scan itself.
    """
    size = os.fstat(file.fileno()).st_size
    return min(chunk_size, size + 1) if size > 0 else chunk_size


def _comments_of(file: BinaryIO, name: str | bytes, chunk_size: int, scanner: Scanner) -> Iterator[Comment]:
    with file:
        buffer = bytearray(_buffer_size(file, chunk_size))
        view = memoryview(buffer)
        while True:
            try:
                count = file.readinto(buffer)
            except OSError as error:
                if error.filename is not None:
                    raise
                raise OSError(error.errno, error.strerror, name) from error
            if not count:
                break
            yield from scanner.feed(view[:count])
        yield from scanner.finish()


class LineCounts(NamedTuple):
    """An input's lines, and how many are code, comment and blank. A line is
    code when it holds a byte outside comments that is not a blank (space,
    tab, CR, VT, FF); otherwise a comment line when it holds a byte of a
    comment, its line end included; otherwise blank. A last line with no
    line end counts."""

    lines: int
    code: int
    comment: int
    blank: int


def count_lines(data, *, std: str | None = None) -> LineCounts:
    """The line counts of data (bytes-like, or str taken as UTF-8); std as
    for find_comments."""
    return LineCounts(*_core.count_lines(data, std=std))


def count_file_lines(path: PathType, *, std: str | None = None, chunk_size: int = DEFAULT_CHUNK_SIZE) -> LineCounts:
    """The line counts of the file at path, read in chunks, in constant
    memory; OSError naming the file when it cannot be read."""
    counter = _core.LineCounter(std=std)
    name = os.fspath(path)
    with open(name, "rb", buffering=0) as file:
        buffer = bytearray(_buffer_size(file, chunk_size))
        view = memoryview(buffer)
        while count := file.readinto(buffer):
            counter.feed(view[:count])
    return LineCounts(*counter.finish())


class EditRefused(ValueError):
    """An edit apply_edits refuses: offset is that of the comment it names,
    reason why (the message is "offset N: reason")."""

    def __init__(self, offset: int, reason: str) -> None:
        super().__init__(f"offset {offset}: {reason}")
        self.offset = offset
        self.reason = reason


def apply_edits(data, edits, *, std: str | None = None) -> bytes:
    """data (bytes-like, or str taken as UTF-8) with the comments that edits
    name changed, as bytes; nothing else changes.

    edits is an iterable of (comment, new_text) pairs: comment a Comment that
    find_comments gave for data (or anything with its offset, length and
    text), new_text bytes-like or str (UTF-8), b'' to remove the comment. std
    must be the one the comments were found with. The edits are made all or
    none: EditRefused, naming the first edit refused, when a comment is not
    in data as given, two edits name one comment, or the result would not
    scan as the same code with the new comments in place (a new text that
    ends its comment early, or holds a line end in a line comment, or a
    removal that would join two tokens, as in a/**/b, or two lines).
    """
    outcome = _core.apply_edits(
        data, [(c.offset, c.length, c.text, new_text) for c, new_text in edits], std=std
    )
    if isinstance(outcome, tuple):
        raise EditRefused(*outcome)
    return outcome


def apply_file_edits(path: PathType, edits, *, std: str | None = None) -> None:
    """Makes edits, as for apply_edits, to the file at path, whose comments
    they name (as scan_file gave them), and writes it whole or not at all, as
    the program's --apply does.

    The new bytes go to a temporary file in the file's directory, flushed to
    the disk and given the file's mode (and owner, where allowed), then put
    in its place once the file is seen unchanged since it was read (device,
    inode, size, modification time); a symbolic link is followed and stays a
    link. EditRefused, or OSError, leaves the file as it was and no temporary
    file behind. The file is held in memory while it is edited.
    """
    target = os.path.realpath(os.fspath(path))
    with open(target, "rb") as file:
        before = os.fstat(file.fileno())
        data = file.read()
    new_data = apply_edits(data, edits, std=std)
    if new_data == data:
        return
    folder, name = os.path.split(target)
    descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.ccomments-", dir=folder)
    try:
        with open(descriptor, "wb") as file:
            file.write(new_data)
            file.flush()
            try:
                os.fchown(file.fileno(), before.st_uid, before.st_gid)
            except PermissionError:
                pass  # another user's file becomes this user's, as an editor's save makes it
            os.fchmod(file.fileno(), before.st_mode & 0o7777)
            os.fsync(file.fileno())
        now = os.stat(target)
        if _identity(now) != _identity(before):
            raise OSError(f"{target}: the file changed while it was being edited; left as it is")
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


def _identity(status: os.stat_result) -> tuple[int, int, int, int]:
    return (status.st_dev, status.st_ino, status.st_size, status.st_mtime_ns)
