"""Translates the comments of C and C++ files word by word, and nothing
else: reads the records of ccomments --json, gives each comment holding a
word of the table a new text, and writes those records for --apply.

    ccomments --json -r src | python3 translate_comments.py words.tsv | ccomments --apply=-

words.tsv holds a "word<TAB>translation" per line. A comment whose bytes are
not UTF-8 (text_base64) is left as it is; ccomments refuses a translation
that would reach into the code (one holding "*/", say).
"""

import json
import re
import sys

WORD = re.compile(r"\w+")


def translated(records, table: dict[str, str]):
    for record in records:
        if "text" in record:
            new_text = WORD.sub(lambda word: table.get(word.group(), word.group()), record["text"])
            if new_text != record["text"]:
                yield {**record, "new_text": new_text}


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as lines:
        table = dict(line.rstrip("\n").split("\t", 1) for line in lines if "\t" in line)
    for record in translated(map(json.loads, sys.stdin), table):
        print(json.dumps(record, ensure_ascii=False))
