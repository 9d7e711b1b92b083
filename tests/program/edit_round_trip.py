"""The round trip --json -> edit -> --apply, judged with Python's json.

  edit_round_trip.py edit < comments.jsonl > edits.jsonl
      gives each comment record a new text: its bytes with every "e" made
      "EEE" (comment markers hold no "e"), as new_text or new_text_base64.
  edit_round_trip.py check before.jsonl edits.jsonl after.jsonl FILE...
      checks, for each FILE, that the bytes outside comments before the edits
      (its copy FILE.orig) and after them are the same, and that the comments
      after are the new texts, in order. Exits 1 after a line saying what
      differs.
"""
import base64
import json
import sys


def record_bytes(record, name):
    if name in record:
        return record[name].encode("utf-8")
    return base64.b64decode(record[name + "_base64"], validate=True)


def file_name(record):
    return record_bytes(record, "file").decode("utf-8", "surrogateescape")


def read_records(path):
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line) for line in lines]


def edit():
    for line in sys.stdin:
        record = json.loads(line)
        new = record_bytes(record, "text").replace(b"e", b"EEE")
        try:
            record["new_text"] = new.decode("utf-8")
        except UnicodeDecodeError:
            record["new_text_base64"] = base64.b64encode(new).decode("ascii")
        print(json.dumps(record))


def code_of(data, records):
    code, at = b"", 0
    for record in records:
        code += data[at:record["offset"]]
        at = record["offset"] + record["length"]
    return code + data[at:]


def check(before_path, edits_path, after_path, names):
    before, edits, after = (read_records(path) for path in (before_path, edits_path, after_path))
    for name in names:
        of = lambda records: [each for each in records if file_name(each) == name]
        with open(name + ".orig", "rb") as old, open(name, "rb") as new:
            old_data, new_data = old.read(), new.read()
        if code_of(old_data, of(before)) != code_of(new_data, of(after)):
            sys.exit(f"{name}: the code changed")
        wanted = [record_bytes(each, "new_text") for each in of(edits)]
        found = [record_bytes(each, "text") for each in of(after)]
        if wanted != found:
            sys.exit(f"{name}: comments {found!r}, not {wanted!r}")
        if not wanted:
            sys.exit(f"{name}: no comments to check")


if sys.argv[1] == "edit":
    edit()
else:
    check(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
