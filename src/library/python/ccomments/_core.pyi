# Types of the compiled core, ccomments._core, re-exported by ccomments.
from _typeshed import ReadableBuffer as Buffer
from collections.abc import Iterable
from typing import Literal, final

__version__: str

@final
class Comment(tuple[str, int, int | None, int | None, int, bytes, bool]):
    """A comment of C or C++ source: its kind, position, bytes, and whether it was closed."""

    n_fields: int
    n_sequence_fields: int
    n_unnamed_fields: int
    @property
    def kind(self) -> Literal["block", "line"]:
        """'block' for /* ... */, 'line' for // ... through its LF."""
    @property
    def offset(self) -> int:
        """Bytes before the comment's opening '/', 0-based."""
    @property
    def line(self) -> int | None:
        """Line of the opening '/', 1-based; None when lines are not tracked."""
    @property
    def column(self) -> int | None:
        """Column of the opening '/' in bytes, 1-based; None when lines are not tracked."""
    @property
    def length(self) -> int:
        """The comment's size in bytes: len(text)."""
    @property
    def text(self) -> bytes:
        """The comment's bytes exactly as in the input."""
    @property
    def closed(self) -> bool:
        """False when the end of the input cut the comment off."""
    @property
    def doc(self) -> bool:
        """True for a documentation comment: ///, //!, /** or /*! (not ////, /**/ or /***); not in the tuple."""

def find_comments(data: Buffer | str, *, lines: bool = True, std: str | None = None) -> list[Comment]:
    """Every comment of data (bytes-like, or str taken as UTF-8), in order, as a list of Comment.

    std names a language standard as the program's --std takes it ('c17',
    'c++20', ...); None keeps the classic rules.
    """

def apply_edits(
    data: Buffer | str, edits: Iterable[tuple[int, int, Buffer | str, Buffer | str]], *, std: str | None = None
) -> bytes | tuple[int, str]:
    """data with each edit (offset, length, text, new_text) made, or (offset, reason) of the first refused."""

def count_lines(data: Buffer | str, *, std: str | None = None) -> tuple[int, int, int, int]:
    """The lines of data, and how many are code, comment and blank."""

FIRST_LINE_LIMIT: int

def is_source_name(name: bytes) -> bool:
    """Whether a file's name (bytes, no folder) has a C or C++ extension, as -r takes it."""

def declares_c_or_cpp(start: bytes) -> bool:
    """Whether the first line of start (a file's first FIRST_LINE_LIMIT bytes) is an Emacs or Vim mode line for C or C++."""

def name_matches(glob: bytes, name: bytes) -> bool:
    """Whether name matches glob (both bytes) as C's fnmatch with no flags."""

@final
class LineCounter:
    """Counts the lines of an input fed in chunks."""

    def __init__(self, *, std: str | None = None) -> None: ...
    def feed(self, data: Buffer | str) -> None:
        """Counts the next bytes."""
    def finish(self) -> tuple[int, int, int, int]:
        """Ends the input; returns (lines, code, comment, blank), and starts a new input."""

@final
class Scanner:
    """Finds the comments of an input fed in chunks of any size, in constant memory."""

    def __init__(self, *, lines: bool = True, std: str | None = None) -> None: ...
    def feed(self, data: Buffer | str) -> list[Comment]:
        """Scans the next bytes; returns the comments they complete, as a list of Comment."""
    def finish(self) -> list[Comment]:
        """Ends the input; returns the comments it settles, the last cut off if the input ended inside it.

        The scanner then starts a new input.
        """
    @property
    def offset(self) -> int:
        """Bytes fed since the start of the input."""
    @property
    def lines(self) -> bool:
        """Whether lines and columns are tracked."""
