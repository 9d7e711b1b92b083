#!/usr/bin/env python3
"""Checks the program's outputs over a list of files against the files.

Run in the folder that holds LIST (file names, each ended by a NUL), with the
program's outputs for `--files0-from=LIST` beside it: plain.out (no option),
located.out (-Hn), json.out (--json) and strip.out (--strip). Each JSON line
is parsed with Python's json module and each base64 field decoded; every
object must give a comment's exact bytes at its offset, line and column in
its file; the plain, -Hn and --strip outputs must follow from those comments
(--strip keeps LF, and CR before LF).
Prints each fault and exits 1 if there was one.

Usage: check_formats.py [--splices [--trigraphs]] LIST
With --splices (the outputs of a --std run), a comment's kind and closing
are read from its text with its line splices undone: a backslash, optional
spaces, tabs, form feeds or vertical tabs, then LF or CR LF; with
--trigraphs, "??/" is a backslash there too.
"""
import base64
import json
import re
import sys

faults = []


def fault(message):
    faults.append(message)


def is_utf8(data):
    try:
        data.decode("utf-8", errors="strict")
        return True
    except UnicodeDecodeError:
        return False


def field(obj, name):
    """The bytes of a text field, from NAME or NAME_base64, exactly one."""
    plain, encoded = name in obj, name + "_base64" in obj
    if plain == encoded:
        fault(f"{obj}: needs exactly one of {name} and {name}_base64")
        return b""
    if plain:
        return obj[name].encode("utf-8")
    data = base64.b64decode(obj[name + "_base64"], validate=True)
    if is_utf8(data):
        fault(f"{obj}: {name}_base64 holds valid UTF-8")
    return data


def lines_of(text):
    """The lines of a comment's text, each with its LF; only LF ends one."""
    parts = text.split(b"\n")
    return [part + b"\n" for part in parts[:-1]] + ([parts[-1]] if parts[-1] else [])


def read(path):
    with open(path, "rb") as f:
        return f.read()


def spliced(text):
    """TEXT with its line splices undone, as the options ask."""
    if not splices:
        return text
    backslash = rb"(?:\\|\?\?/)" if trigraphs else rb"\\"
    return re.sub(backslash + rb"[ \t\f\v]*\r?\n", b"", text)


def check(list_path):
    names = read(list_path).split(b"\0")[:-1]
    files = {name: read(name) for name in names}
    expected_keys = {"kind", "offset", "line", "column", "length", "closed"}
    comments = {name: [] for name in names}
    order = []
    for number, line in enumerate(read("json.out").split(b"\n")[:-1], 1):
        obj = json.loads(line)
        name = field(obj, "file")
        text = field(obj, "text")
        keys = set(obj) - {"file", "file_base64", "text", "text_base64"}
        if keys != expected_keys:
            fault(f"line {number}: keys {sorted(keys)}")
            continue
        if name not in files:
            fault(f"line {number}: no file {name!r}")
            continue
        data, offset = files[name], obj["offset"]
        logical = spliced(text)
        kind = "block" if logical.startswith(b"/*") else "line"
        closed = logical.endswith(b"\n") if kind == "line" else len(logical) >= 4 and logical.endswith(b"*/")
        line_start = data.rfind(b"\n", 0, offset) + 1
        facts = {
            "text": data[offset : offset + len(text)] == text,
            "length": obj["length"] == len(text),
            "kind": obj["kind"] == kind,
            "closed": obj["closed"] == closed,
            "line": obj["line"] == data.count(b"\n", 0, offset) + 1,
            "column": obj["column"] == offset - line_start + 1,
        }
        for what, holds in facts.items():
            if not holds:
                fault(f"line {number} ({name!r}): wrong {what}: {obj}")
        if order and order[-1] != name and name in order:
            fault(f"line {number}: {name!r} comes back after another file")
        if not order or order[-1] != name:
            order.append(name)
        comments[name].append((obj, text))

    plain, located, strip = b"", b"", b""
    for name in names:
        stripped = bytearray(files[name])
        for obj, text in comments[name]:
            plain += text + (b"\n" if obj["kind"] == "block" else b"")
            for i, text_line in enumerate(lines_of(text)):
                line, column = obj["line"] + i, obj["column"] if i == 0 else 1
                located += name + b":%d:%d:" % (line, column) + text_line
            if obj["kind"] == "block" or not text.endswith(b"\n"):
                located += b"\n"
            data = files[name]
            for at in range(obj["offset"], obj["offset"] + len(text)):
                if data[at] != 0x0A and data[at : at + 2] != b"\r\n":
                    stripped[at] = 0x20
        strip += bytes(stripped)
    for path, expected in (("plain.out", plain), ("located.out", located), ("strip.out", strip)):
        if read(path) != expected:
            fault(f"{path} differs from the comments in json.out")


options = sys.argv[1:-1]
if not set(options) <= {"--splices", "--trigraphs"}:
    sys.exit(f"usage: {sys.argv[0]} [--splices [--trigraphs]] LIST")
splices = "--splices" in options
trigraphs = "--trigraphs" in options
check(sys.argv[-1])
for message in faults:
    print(message)
sys.exit(1 if faults else 0)
