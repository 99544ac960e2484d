#!/usr/bin/env python3
"""A writer and reader of .bck archives made apart from the program, from the format alone.

  bck_tool.py write ARCHIVE TITLE NAME=CONTENT...   names and title in GBK, chunks through zlib
  bck_tool.py list ARCHIVE                          prints a JSON object: title, files (name -> content)

Contents are given and printed as UTF-8 text (the file list "FILE:LIST" is read as GBK). A writer keeps full Windows paths as names, as the
component does; every chunk covers at most 16384 bytes and is compressed on its own.
"""
import json
import struct
import sys
import zlib

CHUNK = 16384


def le32(value):
    return struct.pack("<i", value)


def write(path, title, files):
    data = [content.encode("utf-8") for _, content in files]
    out = bytearray()
    encoded_title = title.encode("gbk")
    out += le32(len(encoded_title)) + encoded_title
    out += le32(sum(len(d) for d in data)) + le32(len(files))
    for (name, _), content in zip(files, data):
        encoded = name.encode("gbk")
        out += le32(len(encoded)) + encoded
        out += le32(0x5A6B1234)  # a DOS date: 2025-03-11 02:17:40
        out += b"EC2\0"
        for start in range(0, len(content), CHUNK):
            piece = content[start:start + CHUNK]
            packed = zlib.compress(piece, 1)
            if len(packed) > CHUNK:
                out += le32(-len(piece)) + piece
            else:
                out += le32(len(packed)) + packed
        out += le32(0)
    out += le32(0)
    with open(path, "wb") as f:
        f.write(out)


def read(path):
    with open(path, "rb") as f:
        raw = f.read()
    pos = 0

    def i32():
        nonlocal pos
        (value,) = struct.unpack_from("<i", raw, pos)
        pos += 4
        return value

    def take(n):
        nonlocal pos
        piece = raw[pos:pos + n]
        if len(piece) != n:
            raise ValueError("archive ends early")
        pos += n
        return piece

    title = take(i32()).decode("gbk")
    i32()  # total size
    i32()  # file count
    files = {}
    while True:
        length = i32()
        if length == 0:
            break
        name = take(length).decode("gbk")
        i32()  # date
        if take(4) != b"EC2\0":
            raise ValueError("no segment")
        content = bytearray()
        while True:
            n = i32()
            if n == 0:
                break
            content += zlib.decompress(take(n)) if n > 0 else take(-n)
        # The file list is text in the system's code page like the names; other contents are UTF-8 here.
        files[name] = content.decode("gbk" if name == "FILE:LIST" else "utf-8")
    return {"title": title, "files": files}


def main(argv):
    if len(argv) >= 4 and argv[1] == "write":
        files = [item.split("=", 1) for item in argv[4:]]
        write(argv[2], argv[3], files)
        return 0
    if len(argv) == 3 and argv[1] == "list":
        sys.stdout.buffer.write(json.dumps(read(argv[2]), ensure_ascii=False).encode("utf-8"))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
