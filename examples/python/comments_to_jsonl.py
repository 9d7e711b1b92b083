"""Writes the comments of every C and C++ file under a tree as JSON Lines,
one file per Dask partition, with the ccomments module and no ccomments
program: the scan runs in the Dask workers, and so does the writing. The
files are those the program's -r would read (ccomments.source_files).

    from distributed import Client, LocalCluster
    with LocalCluster(n_workers=2) as cluster, Client(cluster):
        write_jsonl("/usr/include", "out")     # out/0.jsonl, out/1.jsonl, ...

Each line is one comment: {"file", "kind", "offset", "line", "column",
"length", "closed"}, and its bytes as "text" when they are UTF-8, or else as
"text_base64", so that every byte comes back exactly.

Run as a script, it scans TREE into OUTPUT on a local cluster of two workers:

    /usr/bin/python3 comments_to_jsonl.py TREE OUTPUT
"""

import base64
import json
import os
import sys

import ccomments
import ccomments.dask


def json_line(record: dict) -> str:
    fields = {key: value for key, value in record.items() if key != "text"}
    try:
        fields["text"] = record["text"].decode("utf-8")
    except UnicodeDecodeError:
        fields["text_base64"] = base64.b64encode(record["text"]).decode("ascii")
    return json.dumps(fields)


def write_jsonl(tree: str, output: str) -> list[str]:
    """Writes the JSON Lines into the folder output; returns the files written."""
    os.makedirs(output, exist_ok=True)
    bag = ccomments.dask.comment_bag(list(ccomments.source_files(tree)))
    return bag.map(json_line).to_textfiles(os.path.join(output, "*.jsonl"))


if __name__ == "__main__":
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1) as cluster, Client(cluster):
        for written in write_jsonl(sys.argv[1], sys.argv[2]):
            print(written)
