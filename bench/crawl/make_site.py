#!/usr/bin/env python3
"""Writes the benchmark gallery: PAGES pages in a tree (ten children a page), each showing PICTURES
distinct PNG pictures of a few kilobytes. Usage: make_site.py FOLDER [PAGES [PICTURES]]"""

import os
import random
import struct
import sys
import zlib

FANOUT = 10


def png(width, height, rng):
    """An RGB PNG: a colour gradient with noise, so that it neither vanishes under compression nor
    repeats another picture of the site."""
    base = [rng.randrange(256) for _ in range(3)]
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            for c in range(3):
                row.append((base[c] + x * (c + 1) + y * (3 - c) + rng.randrange(24)) & 0xFF)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 6))
            + chunk(b"IEND", b""))


def page_path(number):
    return "/index.html" if number == 0 else "/pages/p%04d.html" % number


def main():
    folder = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    pictures = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    rng = random.Random(20261213)
    os.makedirs(os.path.join(folder, "pages"), exist_ok=True)
    for number in range(pages):
        body = ["<html><head><title>Gallery %d</title></head><body>" % number]
        image_folder = os.path.join(folder, "img", "%02d" % (number % 100))
        os.makedirs(image_folder, exist_ok=True)
        for k in range(pictures):
            name = "p%04d_%02d.png" % (number, k)
            with open(os.path.join(image_folder, name), "wb") as out:
                out.write(png(40 + rng.randrange(24), 30 + rng.randrange(18), rng))
            url = "/img/%02d/%s" % (number % 100, name)
            body.append('<a href="%s"><img src="%s" alt="picture %d.%d"></a>' % (url, url, number, k))
        for child in range(number * FANOUT + 1, min(number * FANOUT + FANOUT + 1, pages)):
            body.append('<p><a href="%s">gallery %d</a></p>' % (page_path(child), child))
        body.append("</body></html>\n")
        with open(os.path.join(folder, page_path(number)[1:]), "w") as out:
            out.write("\n".join(body))


if __name__ == "__main__":
    main()
