#!/usr/bin/env python3
"""Rewrites a package made by CPack so that its bytes depend only on what it
holds, not on the file system or the user of the build.

- .tar.gz and .zip: CPack stamps member times with SOURCE_DATE_EPOCH, but adds
  the members in the order the file system lists the staging folder, and
  records the owner of the build. Rewritten with the members in name order,
  every time SOURCE_DATE_EPOCH, owned by root, no name or time in the gzip
  header.
- .deb: CPack sorts the members and makes root their owner, but counts the
  size of each folder on the build's file system into Installed-Size (4 KiB
  each on ext4, less on tmpfs). Rewritten with Installed-Size counted as
  dpkg-gencontrol counts it: each file's size in KiB, rounded up, and 1 KiB
  for anything else.

    normalize_archive.py PACKAGE SOURCE_DATE_EPOCH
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
        output.write(gzip_bytes(packed.getvalue()))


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


def gzip_bytes(data):
    packed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=packed, compresslevel=9, mtime=0) as compressed:
        compressed.write(data)
    return packed.getvalue()


def read_ar(data):
    """The members of an ar archive as (header, content) pairs."""
    assert data.startswith(b"!<arch>\n"), "not an ar archive"
    members = []
    offset = 8
    while offset < len(data):
        header = data[offset:offset + 60]
        size = int(header[48:58])
        members.append((header, data[offset + 60:offset + 60 + size]))
        offset += 60 + size + (size & 1)
    return members


def write_ar(members):
    out = [b"!<arch>\n"]
    for header, content in members:
        out.append(header[:48] + str(len(content)).encode().ljust(10) + header[58:])
        out.append(content + (b"\n" if len(content) & 1 else b""))
    return b"".join(out)


def installed_size(data_tar_gz):
    with tarfile.open(fileobj=io.BytesIO(data_tar_gz), mode="r:gz") as data:
        return sum(-(-m.size // 1024) if m.isfile() else 1 for m in data.getmembers())


def with_installed_size(control_tar_gz, size):
    """control.tar.gz with its control file's Installed-Size set to `size`."""
    with tarfile.open(fileobj=io.BytesIO(control_tar_gz), mode="r:gz") as source:
        members = source.getmembers()
        contents = {m.name: source.extractfile(m).read() for m in members if m.isfile()}
        tar_format = source.format
    packed = io.BytesIO()
    with tarfile.open(fileobj=packed, mode="w", format=tar_format) as target:
        for member in members:
            data = contents.get(member.name)
            if member.name in ("./control", "control"):
                lines = data.decode().splitlines(keepends=True)
                data = "".join(f"Installed-Size: {size}\n" if line.startswith("Installed-Size:") else line
                               for line in lines).encode()
                member.size = len(data)
            target.addfile(member, io.BytesIO(data) if data is not None else None)
    return gzip_bytes(packed.getvalue())


def normalize_deb(path):
    with open(path, "rb") as package:
        members = read_ar(package.read())
    data = next(content for header, content in members if header.startswith(b"data.tar.gz"))
    size = installed_size(data)
    members = [(header, with_installed_size(content, size) if header.startswith(b"control.tar.gz") else content)
               for header, content in members]
    with open(path, "wb") as package:
        package.write(write_ar(members))


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    if path.endswith(".tar.gz"):
        normalize_tar_gz(path, epoch)
    elif path.endswith(".zip"):
        normalize_zip(path, epoch)
    elif path.endswith(".deb"):
        normalize_deb(path)
    else:
        sys.exit(f"normalize_archive.py: not a .tar.gz, .zip or .deb: {path}")


if __name__ == "__main__":
    main()
