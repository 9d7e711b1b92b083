#!/usr/bin/env python3
"""Writes BYTES bytes of generated C-like source to standard output.

The same arguments always give the same bytes. The text mixes code, block
and line comments (CR LF and LF line ends, NUL and 0xFF bytes, markers
inside), string and character literals with escapes, trigraphs, and stray
bytes that steer the scanner ("/", "*", quotes, backslashes, "?"), so that the
scanner passes through every state many times. There is no Ctrl-Z: it would
end the input.

Usage: stress_source.py BYTES [SEED]
"""

import random
import sys

BLOCK_SIZE = 1 << 20
BLOCK_COUNT = 32


def words(rng, count):
    vocabulary = ["alpha", "beta", "x", "y1", "value", "/", "*", "//", "/*", "**", "\"", "'", "??/", "??=",
                  "\\", "\x00", "\xff", "naïve", "\t"]
    return " ".join(rng.choice(vocabulary) for _ in range(count))


def token(rng):
    kind = rng.random()
    newline = rng.choice(["\n", "\r\n"])
    if kind < 0.35:
        return rng.choice(["int x = 42;", "f(a, b);", "y = a / b * c;", "{", "}", " ", "  ", "return 0;",
                           "#include <stdio.h>", "a ? b : c;", "p->q", "1'000"]) + rng.choice(["", " ", newline])
    if kind < 0.50:
        body = words(rng, rng.randrange(12)).replace("*/", "* /")
        if rng.random() < 0.2:
            body += newline + words(rng, rng.randrange(6)).replace("*/", "* /")
        return "/*" + body + rng.choice(["*/", "**/", " */"])
    if kind < 0.65:
        return "//" + words(rng, rng.randrange(10)).replace("\n", " ") + newline
    if kind < 0.80:
        body = words(rng, rng.randrange(6)).replace('"', '\\"').replace("??/", "?\\?/")
        if body.endswith("\\") and not body.endswith("\\\\"):
            body += "\\"
        return '"' + body + '"'
    if kind < 0.90:
        return rng.choice(["'a'", "'\\''", "'\"'", "'/'", "'*'", "'\\\\'", "'??/''", "'\\n'"])
    if kind < 0.95:
        return rng.choice(["??=", "??(", "??)", "??<", "??>", "??!", "??-", "???", "??"])
    return rng.choice(["/", "*", '"', "'", "\\", "?", "\r", "\n", "\x00", "\xff"])


def block(rng):
    parts = []
    size = 0
    while size < BLOCK_SIZE:
        text = token(rng).encode("latin-1", errors="replace")
        parts.append(text)
        size += len(text)
    return b"".join(parts)[:BLOCK_SIZE]


def main():
    total = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 2026)
    blocks = [block(rng) for _ in range(BLOCK_COUNT)]
    out = sys.stdout.buffer
    while total > 0:
        chunk = rng.choice(blocks)[:total]
        out.write(chunk)
        total -= len(chunk)
    out.flush()


if __name__ == "__main__":
    main()
