"""The files under a folder that the program's -r reads: ccomments.source_files.

The choices about each name (its extension, a mode line on the first line of
a name with no extension, the globs) are the library's, through _core; the
walk is the program's: each folder's visible entries sorted by the bytes of
their names, a folder entered where it stands among them, names starting
with "." skipped, symbolic links not followed, only regular files taken; and
git says what it ignores, asked with the program's own command at the top
and in each repository nested below it.
"""

from __future__ import annotations

import os
import subprocess
import warnings
from collections.abc import Iterable, Iterator
from typing import Union

from . import _core

__all__ = ["source_files"]

# The program's question to git: untracked paths its ignore files leave,
# NUL-ended, a folder whose whole content is ignored as one "name/". No
# shell, no pager, no lock taken, no fsmonitor command a stranger's
# repository could name.
GIT_IGNORED = (
    "git",
    "--no-pager",
    "--no-optional-locks",
    "-c",
    "core.fsmonitor=false",
    "ls-files",
    "-z",
    "--others",
    "--ignored",
    "--exclude-standard",
    "--directory",
)

Globs = Union[str, Iterable[str]]


def source_files(
    folder: Union[str, "os.PathLike[str]"] = ".",
    *,
    include: Globs = (),
    exclude: Globs = (),
    exclude_dir: Globs = (),
    ignore: bool = True,
) -> Iterator[str]:
    """Yields the paths of the files under folder that `ccomments -r folder`
    reads, in its order, named as it names them: folder + "/" + the path
    below it, or the path below it alone when folder is "." (as `ccomments -r`
    with no folder names them).

    include, exclude and exclude_dir are globs (one, or several), matched as
    the program's --include, --exclude and --exclude-dir match them (C's
    fnmatch, against the name in its folder), with every include given
    before every exclude: a file the last matching glob excludes is left;
    with includes, only files they match are taken. ignore=False is
    --no-ignore; otherwise git's ignore files are honoured where git runs
    and the folder is in a work tree (a warning when it is one but git is
    missing, or git complains). A folder that cannot be listed, or a file
    with no extension that cannot be read for its first line, raises OSError.
    """
    root = os.fspath(folder)
    if not isinstance(root, str):
        raise TypeError(f"folder must be a str path, not {type(root).__name__!r}")
    files = [(glob, True) for glob in _globs(include, "include")]
    files += [(glob, False) for glob in _globs(exclude, "exclude")]
    folders = list(_globs(exclude_dir, "exclude_dir"))
    walk = _Walk(root, files, folders, ignore)
    # A folder named is left, as a name given to the program is, when an
    # exclude_dir glob matches it, or what follows one of its slashes.
    if root != "." and any(_matches_unanchored(glob, os.fsencode(root)) for glob in folders):
        return iter(())
    return walk.files()


def _globs(globs: Globs, name: str) -> Iterator[bytes]:
    if isinstance(globs, str):
        globs = (globs,)
    for glob in globs:
        if not isinstance(glob, str):
            raise TypeError(f"{name} takes str globs, not {type(glob).__name__!r}")
        yield os.fsencode(glob)


def _matches_unanchored(glob: bytes, name: bytes) -> bool:
    if _core.name_matches(glob, name):
        return True
    return any(
        name[at] == 0x2F and name[at + 1 : at + 2] not in (b"/", b"") and _core.name_matches(glob, name[at + 1 :])
        for at in range(len(name))
    )


class _Walk:
    def __init__(self, root: str, files: list[tuple[bytes, bool]], folders: list[bytes], ignore: bool) -> None:
        self.root = root
        self.files_globs = files
        self.folder_globs = folders
        # With an include, a file no glob matches is left (the program takes
        # it only when an exclude comes first, which here none does).
        self.any_include = any(include for _, include in files)
        self.ignore = ignore
        self.git_missing = False
        # (the folder git was asked in, relative to the root; what it ignores
        # there, or None for everything), innermost last.
        self.scopes: list[tuple[str, Union[set[bytes], None]]] = []

    def name(self, relative: str) -> str:
        if self.root == ".":
            return relative
        return self.root + relative if self.root.endswith("/") else self.root + "/" + relative

    def files(self) -> Iterator[str]:
        yield from self._folder(self.root, "", top=True)

    def _verdict(self, name: bytes) -> Union[bool, None]:
        """True to take the file, False to leave it, None to read its first line."""
        for glob, include in reversed(self.files_globs):
            if _core.name_matches(glob, name):
                return include
        if self.any_include:
            return False
        if _core.is_source_name(name):
            return True
        return None if b"." not in name else False

    def _folder(self, path: str, relative: str, top: bool) -> Iterator[str]:
        entries = []
        repository = False
        with os.scandir(path) as listing:
            for entry in listing:
                if entry.name.startswith("."):
                    repository |= entry.name == ".git"
                    continue
                entries.append(entry)
        scoped = False
        if self.ignore and (top or repository):
            ignored = self._git_ignored(path)
            if ignored is not False:
                self.scopes.append((relative, ignored))
                scoped = True
        try:
            if self.scopes:
                entries = self._not_ignored(entries, relative)
            entries.sort(key=lambda entry: os.fsencode(entry.name))
            for entry in entries:
                below = relative + "/" + entry.name if relative else entry.name
                name = os.fsencode(entry.name)
                if entry.is_dir(follow_symlinks=False):
                    if not any(_core.name_matches(glob, name) for glob in self.folder_globs):
                        yield from self._folder(entry.path, below, top=False)
                elif entry.is_file(follow_symlinks=False):
                    verdict = self._verdict(name)
                    if verdict is None:
                        with open(entry.path, "rb") as file:
                            verdict = _core.declares_c_or_cpp(file.read(_core.FIRST_LINE_LIMIT))
                    if verdict:
                        yield self.name(below)
        finally:
            if scoped:
                self.scopes.pop()

    def _not_ignored(self, entries: list[os.DirEntry[str]], relative: str) -> list[os.DirEntry[str]]:
        scope, ignored = self.scopes[-1]
        if ignored is None:
            return []
        inside = relative[len(scope) :].lstrip("/")
        prefix = os.fsencode(inside + "/" if inside else "")
        return [entry for entry in entries if prefix + os.fsencode(entry.name) not in ignored]

    def _git_ignored(self, path: str) -> Union[set[bytes], None, bool]:
        """What git ignores under path: a set of paths relative to it, None
        for everything, False when it does not say."""
        if self.git_missing:
            return False
        # As the program: git is started only in a work tree, which costs
        # more than the walk of a small folder outside one.
        pointed_at = "GIT_DIR" in os.environ or "GIT_WORK_TREE" in os.environ
        if not pointed_at and not _in_work_tree(path):
            return False
        environment = {key: value for key, value in os.environ.items() if key != "LC_ALL"}
        environment["LC_ALL"] = "C"
        try:
            run = subprocess.run(
                GIT_IGNORED, cwd=path, env=environment, stdin=subprocess.DEVNULL, capture_output=True, check=False
            )
        except FileNotFoundError:
            self.git_missing = True
            warnings.warn("git not found: ignore files not honoured", RuntimeWarning, stacklevel=4)
            return False
        said = run.stderr.decode(errors="replace")
        if run.returncode == 128 and ("not a git repository" in said or "must be run in a work tree" in said):
            return False
        for line in said.splitlines():
            if line:
                warnings.warn(f"git: {line}", RuntimeWarning, stacklevel=4)
        if run.returncode != 0:
            if not said:
                warnings.warn(f"git failed with status {run.returncode}", RuntimeWarning, stacklevel=4)
            return False
        ignored = set()
        for name in run.stdout.split(b"\0"):
            name = name.removesuffix(b"/")
            if name == b".":
                return None
            if name:
                ignored.add(name)
        return ignored


def _in_work_tree(path: str) -> bool:
    """Whether path, or a folder above it, holds a .git entry: how a work
    tree is known when git is not there to say."""
    current = os.path.abspath(path)
    while True:
        if os.path.lexists(os.path.join(current, ".git")):
            return True
        parent = os.path.dirname(current)
        if parent == current:
            return False
        current = parent
