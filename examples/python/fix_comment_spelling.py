"""Fixes misspelt words in the comments of C and C++ files, and nowhere
else, with the dictionary of codespell: reads the records of ccomments
--json, gives each comment holding a misspelling with one sure correction a
new text, and writes those records for --apply.

    ccomments --json -r src | python3 fix_comment_spelling.py | ccomments --apply=-

The dictionary is Debian's (package codespell) unless one is named:
"misspelling->correction" per line; a line offering several corrections, or
giving a reason, is passed over, as is a word in no case but lower case or
capitalised.
"""

import json
import re
import sys

DEBIAN_DICTIONARY = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt"
WORD = re.compile(r"[A-Za-z']+")


def read_dictionary(path: str) -> dict[str, str]:
    fixes = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            wrong, _, right = line.rstrip("\n").partition("->")
            if right and "," not in right:
                fixes[wrong] = right
                fixes[wrong.capitalize()] = right.capitalize()
    return fixes


def corrected(records, fixes: dict[str, str]):
    for record in records:
        if "text" in record:
            new_text = WORD.sub(lambda word: fixes.get(word.group(), word.group()), record["text"])
            if new_text != record["text"]:
                yield {**record, "new_text": new_text}


if __name__ == "__main__":
    fixes = read_dictionary(sys.argv[1] if len(sys.argv) > 1 else DEBIAN_DICTIONARY)
    for record in corrected(map(json.loads, sys.stdin), fixes):
        print(json.dumps(record, ensure_ascii=False))
