"""ccomments.source_files against the program: over one tree of the cases
that decide (extensions, mode lines, hidden names, links, a FIFO, the
globs, git's ignore files in a repository and one nested in it), the files
it yields are those `ccomments -r --count` reads, in the same order and by
the same names."""

import os
import shutil
import subprocess
import warnings
from pathlib import Path

import pytest

import ccomments
import ccomments.dask

GIT = shutil.which("git")

FILES = {
    "a.c": "/* a */\n",
    "a-b.c": "x\n",
    "Z.hpp": "// Z\n",
    "x.C": "/* an upper-case extension is no source */\n",
    "notes.txt": "/* not source */\n",
    ".c": "/* a name that is all extension: hidden */\n",
    "vector": "// -*- C++ -*-\n",
    "script": "#!/bin/sh\n// -*- C++ -*-\n",
    "far": " " * 600 + "// -*- C++ -*-\n",
    "vim.d": "// vim: ft=cpp\n",
    ".hidden.c": "// hidden\n",
    ".hid/in.c": "// in a hidden folder\n",
    "sub/y.h": "// y\n",
    "sub/deep/w.cc": "// w\n",
    "sub/deep/cmake": "/* vim: set ft=c : */\n",
    "build/gen.c": "// generated\n",
    "third_party/t.c": "// vendored\n",
    "src/main.cpp": "// main\n",
    "src/test_main.cpp": "// test\n",
    "src/skip.gen.c": "// ignored by pattern\n",
    "nested/n.c": "// a nested repository\n",
    "nested/drop.c": "// its own ignore file\n",
    "nested/build/keep.c": "// not the outer build/: the outer rule is anchored\n",
}


@pytest.fixture(scope="module")
def tree(tmp_path_factory: pytest.TempPathFactory) -> Path:
    root = tmp_path_factory.mktemp("tree") / "t"
    for name, text in FILES.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)
    (root / "link.c").symlink_to("a.c")
    (root / "linked").symlink_to("sub")
    os.mkfifo(root / "pipe.c")
    if GIT:
        (root / ".gitignore").write_text("/build/\n*.gen.c\n")
        (root / "nested/.gitignore").write_text("drop.c\n")
        for repository in (root, root / "nested"):
            subprocess.run([GIT, "init", "-q", str(repository)], check=True)
    return root


def program_reads(program: str, arguments: list[str], cwd: Path) -> list[str]:
    """The names the program reads, from --count's last column (the tree's
    names have no spaces), without its total."""
    run = subprocess.run([program, "--count", "-r", *arguments], cwd=cwd, capture_output=True, check=False)
    assert run.returncode == 0 and not run.stderr, run
    names = [line.split(b" ")[-1].decode() for line in run.stdout.splitlines()]
    return names[:-1] if len(names) > 1 and names[-1] == "total" else names


CASES = [
    ({}, []),
    ({"include": "*.h*"}, ["--include=*.h*"]),
    ({"include": ["*.c", "vector"], "exclude": "a*"}, ["--include=*.c", "--include=vector", "--exclude=a*"]),
    ({"exclude": ["*.c", "cmake"]}, ["--exclude=*.c", "--exclude=cmake"]),
    ({"exclude": "*.txt"}, ["--exclude=*.txt"]),
    ({"include": "*", "exclude": "*.txt"}, ["--include=*", "--exclude=*.txt"]),
    ({"exclude_dir": ["deep", "s?c"]}, ["--exclude-dir=deep", "--exclude-dir=s?c"]),
    ({"exclude_dir": "t"}, ["--exclude-dir=t"]),
    ({"ignore": False}, ["--no-ignore"]),
]


@pytest.mark.parametrize("options, arguments", CASES, ids=[" ".join(case[1]) or "default" for case in CASES])
def test_the_files_the_program_reads(
    program: str, tree: Path, monkeypatch: pytest.MonkeyPatch, options: dict, arguments: list[str]
) -> None:
    monkeypatch.chdir(tree.parent)
    assert list(ccomments.source_files("t", **options)) == program_reads(program, [*arguments, "t"], tree.parent)


def test_the_current_folder_is_not_named(program: str, tree: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.chdir(tree)
    names = list(ccomments.source_files("."))
    assert names == program_reads(program, [], tree)
    assert "vector" in names and "sub/deep/cmake" in names and not any(name.startswith("./") for name in names)


@pytest.mark.skipif(GIT is None, reason="git is not installed")
def test_git_decides_in_work_trees(tree: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    names = list(ccomments.source_files(tree))
    for left in ("build/gen.c", "src/skip.gen.c", "nested/drop.c"):
        assert str(tree / left) not in names
    assert str(tree / "nested/build/keep.c") in names
    # With no git to ask, a work tree is read whole, with a warning; a
    # folder in none needs no git.
    monkeypatch.setenv("PATH", "")
    with pytest.warns(RuntimeWarning, match="git not found"):
        unignored = list(ccomments.source_files(tree))
    assert unignored == list(ccomments.source_files(tree, ignore=False))
    outside = tree.parent / "plain"
    outside.mkdir(exist_ok=True)
    (outside / "p.c").write_text("// p\n")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert list(ccomments.source_files(outside)) == [str(outside / "p.c")]


def test_git_started_only_in_a_work_tree(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    # A stand-in git that leaves a mark wherever it runs.
    tools = tmp_path / "bin"
    tools.mkdir()
    mark = tmp_path / "started"
    (tools / "git").write_text(f"#!/bin/sh\n: > '{mark}'\n")
    (tools / "git").chmod(0o755)
    monkeypatch.setenv("PATH", str(tools))
    monkeypatch.delenv("GIT_DIR", raising=False)
    monkeypatch.delenv("GIT_WORK_TREE", raising=False)
    plain = tmp_path / "plain"
    plain.mkdir()
    (plain / "p.c").write_text("// p\n")
    assert list(ccomments.source_files(plain)) == [str(plain / "p.c")]
    assert not mark.exists()
    (plain / ".git").mkdir()
    assert list(ccomments.source_files(plain)) == [str(plain / "p.c")]
    assert mark.exists()


def test_a_folder_given_to_comment_bag(tree: Path) -> None:
    files = {record["file"] for record in ccomments.dask.comment_bag(tree).compute(scheduler="sync")}
    assert files == {path for path in ccomments.source_files(tree) if any(ccomments.scan_file(path))}
    assert str(tree / "vector") in files
