#!/usr/bin/env python3
"""Rewrites a .tar.gz or .zip package so that its bytes depend only on what it
holds: members in name order, every time SOURCE_DATE_EPOCH, owned by root,
no name or time in the gzip header.

CPack stamps member times with SOURCE_DATE_EPOCH, but adds the members in the
order the file system lists the staging folder, and records the owner of the
build; both differ from one machine or folder to another.

    normalize_archive.py ARCHIVE SOURCE_DATE_EPOCH
"""

import gzip
import io
import sys
import tarfile
import time
import zipfile


def normalize_tar_gz(path, epoch):
    with tarfile.open(path, "r:gz") as source:
        members = sorted(source.getmembers(), key=lambda member: member.name)
        contents = {m.name: source.extractfile(m).read() for m in members if m.isfile()}
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as target:
        for member in members:
            member.mtime = epoch
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            data = contents.get(member.name)
            target.addfile(member, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as output:
        with gzip.GzipFile(filename="", mode="wb", fileobj=output, compresslevel=9, mtime=0) as compressed:
            compressed.write(packed.getvalue())


def normalize_zip(path, epoch):
    # A zip stores local time without a zone: write the epoch's UTC fields, as
    # CPack does.
    date_time = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(path) as source:
        members = sorted(source.infolist(), key=lambda member: member.filename)
        contents = {m.filename: source.read(m) for m in members}
    with zipfile.ZipFile(path, "w") as target:
        for member in members:
            info = zipfile.ZipInfo(member.filename, date_time)
            info.create_system = 3  # Unix, so that the modes below count
            info.external_attr = member.external_attr & 0xFFFF0000
            info.compress_type = zipfile.ZIP_DEFLATED
            target.writestr(info, contents[member.filename], compresslevel=9)


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    if path.endswith(".tar.gz"):
        normalize_tar_gz(path, epoch)
    elif path.endswith(".zip"):
        normalize_zip(path, epoch)
    else:
        sys.exit(f"normalize_archive.py: not a .tar.gz or .zip: {path}")


if __name__ == "__main__":
    main()
