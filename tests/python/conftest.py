"""What the Python module's tests share: the C++ tools they compare the
module with, named by the environment CTest sets (see CMakeLists.txt)."""

import os
import re
import subprocess
from pathlib import Path

import pytest


def _tool(variable: str) -> str:
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set: run these tests through ctest (the python preset)")
    return path


def _netstrings(data: bytes) -> list[bytes]:
    fields = []
    while data:
        match = re.match(rb"(\d+):", data)
        assert match, f"not a netstring: {data[:20]!r}"
        start = match.end()
        end = start + int(match.group(1))
        assert data[end : end + 1] == b",", "netstring not ended by ','"
        fields.append(data[start:end])
        data = data[end + 1 :]
    return fields


def _comment_cases() -> list[tuple[str, bytes, bytes, str]]:
    """The C++ tests' table: (name, input, program output, positions)."""
    dump = os.environ.get("CCOMMENTS_DUMP_CASES")
    if not dump:
        return []
    fields = _netstrings(subprocess.run([dump], check=True, capture_output=True).stdout)
    assert len(fields) % 4 == 0 and fields
    return [
        (fields[i].decode(), fields[i + 1], fields[i + 2], fields[i + 3].decode()) for i in range(0, len(fields), 4)
    ]


def pytest_generate_tests(metafunc: pytest.Metafunc) -> None:
    """A test that takes `comment_case` runs once per case of the table; with
    no table (outside ctest) it is reported as skipped."""
    if "comment_case" in metafunc.fixturenames:
        cases = _comment_cases()
        metafunc.parametrize("comment_case", cases, ids=[case[0] for case in cases])


@pytest.fixture(scope="session")
def program() -> str:
    return _tool("CCOMMENTS_PROGRAM")


@pytest.fixture(scope="session")
def comment_positions() -> str:
    return _tool("CCOMMENTS_COMMENT_POSITIONS")


@pytest.fixture(scope="session")
def examples() -> Path:
    return Path(_tool("CCOMMENTS_EXAMPLES"))
