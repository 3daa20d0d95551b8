#!/usr/bin/env python3
"""Writes the benchmark gallery: PAGES pages in a tree (ten children a page), each showing PICTURES
distinct PNG pictures of a few kilobytes. Usage: make_site.py FOLDER [PAGES [PICTURES]] [--extended]

With --extended every page also shows pictures the way today's sites do (srcset, <picture> sources,
lazy data-src beside a placeholder, CSS backgrounds in style attributes, style blocks and linked sheets
with @import, og:image, an image input, a background attribute, an inline frame with a picture of its
own), and the site's paths are listed in wanted-markup.txt (what plain <a>/<img> markup shows) and
wanted-extended.txt (what only the extended link pass finds)."""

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


def write_picture(folder, path, rng):
    with open(os.path.join(folder, path[1:]), "wb") as out:
        out.write(png(40 + rng.randrange(24), 30 + rng.randrange(18), rng))
    return path


def extended_markup(folder, number, rng, markup, extended):
    """The modern part of page `number`: its HTML, and the pictures and pages it needs written."""
    directory = "/img/%02d" % (number % 100)

    def picture(kind, wanted):
        path = write_picture(folder, "%s/e%04d_%s.png" % (directory, number, kind), rng)
        wanted.append(path)
        return path

    placeholder = "/img/blank.png"
    if not os.path.exists(os.path.join(folder, placeholder[1:])):
        markup.append(write_picture(folder, placeholder, rng))
    small, large = picture("x1", markup), picture("x2", extended)
    wide, wider, other, fallback = (picture("w800", extended), picture("w1600", extended),
                                    picture("source", extended), picture("fallback", markup))
    lazy, styled = picture("lazy", extended), picture("styled", extended)
    spaced = picture("block with space", extended)
    sheet, imported = picture("sheet", extended), picture("imported", extended)
    og, button, table = picture("og", extended), picture("button", extended), picture("table", extended)
    framed = picture("framed", extended)

    os.makedirs(os.path.join(folder, "css"), exist_ok=True)
    with open(os.path.join(folder, "css", "p%04d.css" % number), "w") as out:
        out.write('@import url("p%04d-more.css");\n.sheet { background: url(..%s) }\n' % (number, sheet))
    with open(os.path.join(folder, "css", "p%04d-more.css" % number), "w") as out:
        out.write(".imported { background: url('..%s') }\n" % imported)
    os.makedirs(os.path.join(folder, "frames"), exist_ok=True)
    with open(os.path.join(folder, "frames", "f%04d.html" % number), "w") as out:
        out.write('<html><body><img src="%s"></body></html>\n' % framed)
    extended.append("/frames/f%04d.html" % number)

    head = ('<meta property="og:image" content="%s">' % og +
            '<link rel="stylesheet" href="/css/p%04d.css">' % number +
            '<style>.block%d { background: url("%s") }</style>' % (number, spaced))
    body = ['<img src="%s" srcset="%s 1x, %s 2x" alt="density">' % (small, small, large),
            '<picture><source media="(min-width: 900px)" srcset="%s 800w, %s 1600w">' % (wide, wider) +
            '<source srcset="%s"><img src="%s"></picture>' % (other, fallback),
            '<img src="%s" data-src="%s" class="lazy">' % (placeholder, lazy),
            '<div style="background-image: url(\'%s\')">styled</div>' % styled,
            '<form action="/search"><input type="image" src="%s" alt="go"></form>' % button,
            '<table background="%s"><tr><td>cell</td></tr></table>' % table,
            '<iframe src="/frames/f%04d.html"></iframe>' % number]
    return head, body


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--extended"]
    extended_pages = len(arguments) < len(sys.argv) - 1
    folder = arguments[0]
    pages = int(arguments[1]) if len(arguments) > 1 else 1000
    pictures = int(arguments[2]) if len(arguments) > 2 else 10
    wanted_markup, wanted_extended = [], []
    rng = random.Random(20261213)
    os.makedirs(os.path.join(folder, "pages"), exist_ok=True)
    for number in range(pages):
        image_folder = os.path.join(folder, "img", "%02d" % (number % 100))
        os.makedirs(image_folder, exist_ok=True)
        head, modern = "", []
        if extended_pages:
            head, modern = extended_markup(folder, number, rng, wanted_markup, wanted_extended)
        body = ["<html><head><title>Gallery %d</title>%s</head><body>" % (number, head)]
        for k in range(pictures):
            name = "p%04d_%02d.png" % (number, k)
            with open(os.path.join(image_folder, name), "wb") as out:
                out.write(png(40 + rng.randrange(24), 30 + rng.randrange(18), rng))
            url = "/img/%02d/%s" % (number % 100, name)
            body.append('<a href="%s"><img src="%s" alt="picture %d.%d"></a>' % (url, url, number, k))
            wanted_markup.append(url)
        body.extend(modern)
        for child in range(number * FANOUT + 1, min(number * FANOUT + FANOUT + 1, pages)):
            body.append('<p><a href="%s">gallery %d</a></p>' % (page_path(child), child))
        body.append("</body></html>\n")
        with open(os.path.join(folder, page_path(number)[1:]), "w") as out:
            out.write("\n".join(body))
    if extended_pages:
        for name, paths in (("wanted-markup.txt", wanted_markup), ("wanted-extended.txt", wanted_extended)):
            with open(os.path.join(folder, name), "w") as out:
                out.write("".join(path + "\n" for path in paths))


if __name__ == "__main__":
    main()
