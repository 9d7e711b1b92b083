#!/usr/bin/env python3
"""Checks the program's outputs over a list of files against the files.

Run in the folder that holds LIST (file names, each ended by a NUL), with the
program's outputs for `--files0-from=LIST` beside it: plain.out (no option),
located.out (-Hn), json.out (--json), strip.out (--strip), count.out
(--count --json), with.out (-l) and without.out (-L). Each JSON line
is parsed with Python's json module and each base64 field decoded; every
object must give a comment's exact bytes at its offset, line and column in
its file; the other outputs must follow from those comments (--strip keeps
LF, and CR before LF).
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


def is_documentation(opening):
    """///, //!, /** and /*!, but not ////, /**/ or /***, as written."""
    return (
        (opening.startswith(b"///") and opening[3:4] != b"/")
        or (opening.startswith(b"/**") and opening[3:4] not in (b"/", b"*"))
        or opening.startswith((b"//!", b"/*!"))
    )


def octal(byte):
    return b"'$'\\%03o''" % byte


def shown(name):
    """The name as -H writes it: as it stands when it is UTF-8 with no
    control character, else in single quotes with each control character,
    and each byte that is not UTF-8, written as $'\\ooo'."""
    try:
        text = name.decode("utf-8")
    except UnicodeDecodeError:
        text = None
    if text is not None and not any(ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F for c in text):
        return name
    out = b"'"
    for char in name.decode("utf-8", errors="surrogateescape"):
        code = ord(char)
        if char == "'":
            out += b"'\\''"
        elif code < 0x20 or code == 0x7F:
            out += octal(code)
        elif 0xDC80 <= code <= 0xDCFF:  # a byte that is not UTF-8
            out += octal(code - 0xDC00)
        elif 0x80 <= code <= 0x9F:
            out += b"".join(octal(byte) for byte in char.encode())
        else:
            out += char.encode()
    return out + b"'"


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
    expected_keys = {"kind", "offset", "line", "column", "length", "closed", "doc"}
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
            "doc": obj["doc"] == is_documentation(text[:4]),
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
        if plain and not plain.endswith(b"\n"):
            plain += b"\n"  # two files' comments never share a line
        for obj, text in comments[name]:
            plain += text + (b"\n" if obj["kind"] == "block" else b"")
            for i, text_line in enumerate(lines_of(text)):
                line, column = obj["line"] + i, obj["column"] if i == 0 else 1
                located += shown(name) + b":%d:%d:" % (line, column) + text_line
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
    with_comments = b"".join(shown(name) + b"\n" for name in names if comments[name])
    without_comments = b"".join(shown(name) + b"\n" for name in names if not comments[name])
    for path, expected in (("with.out", with_comments), ("without.out", without_comments)):
        if read(path) != expected:
            fault(f"{path} differs from the files with and without comments in json.out")
    check_counts(names, files, comments)


def line_counts(data, comment_ranges):
    """Lines, code, comment and blank lines of data, whose comments lie at
    comment_ranges (offset, length): worked out a line at a time."""
    in_comment = bytearray(len(data))
    for offset, length in comment_ranges:
        in_comment[offset : offset + length] = b"\1" * length
    counts = {"lines": 0, "code": 0, "comment": 0, "blank": 0}
    start = 0
    while start < len(data):
        end = data.find(b"\n", start)
        end = len(data) if end < 0 else end + 1
        line = range(start, end)
        if any(not in_comment[i] and data[i] not in b" \t\r\v\f\n" for i in line):
            kind = "code"
        elif any(in_comment[i] for i in line):
            kind = "comment"
        else:
            kind = "blank"
        counts["lines"] += 1
        counts[kind] += 1
        start = end
    return counts


def check_counts(names, files, comments):
    """count.out (--count --json): one object per file, in order, whose
    counts follow from the file's bytes and its comments in json.out."""
    objects = [json.loads(line) for line in read("count.out").split(b"\n")[:-1]]
    if [field(obj, "file") for obj in objects] != names:
        fault("count.out does not name the files in their order")
        return
    for obj, name in zip(objects, names):
        ranges = [(c["offset"], c["length"]) for c, _ in comments[name]]
        expected = line_counts(files[name], ranges)
        got = {key: obj[key] for key in expected}
        if got != expected:
            fault(f"count.out ({name!r}): {got}, the comments in json.out give {expected}")


options = sys.argv[1:-1]
if not set(options) <= {"--splices", "--trigraphs"}:
    sys.exit(f"usage: {sys.argv[0]} [--splices [--trigraphs]] LIST")
splices = "--splices" in options
trigraphs = "--trigraphs" in options
check(sys.argv[-1])
for message in faults:
    print(message)
sys.exit(1 if faults else 0)
