#!/usr/bin/env python3
"""Draws the sixteen placeholder badges: 32 x 32 pixel, 16-colour Windows bitmaps of 630 bytes, one per
picture type, shown where a picture has no stored thumbnail. Run it from anywhere; it writes
badge_<id>.bmp beside itself."""

import os
import struct

PALETTE = [
    (0, 0, 0),        # 0 black
    (255, 255, 255),  # 1 white
    (200, 200, 200),  # 2 light grey
    (120, 120, 120),  # 3 dark grey
    (200, 40, 40),    # 4 red
    (235, 130, 30),   # 5 orange
    (250, 210, 40),   # 6 yellow
    (60, 160, 60),    # 7 green
    (30, 150, 150),   # 8 teal
    (40, 90, 200),    # 9 blue
    (130, 60, 170),   # 10 purple
    (150, 200, 240),  # 11 sky
    (30, 100, 40),    # 12 dark green
    (130, 85, 40),    # 13 brown
    (200, 50, 150),   # 14 magenta
    (30, 40, 100),    # 15 navy
]

GLYPHS = {
    "A": [".XXX.", "X...X", "XXXXX", "X...X", "X...X"],
    "B": ["XXXX.", "X...X", "XXXX.", "X...X", "XXXX."],
    "C": [".XXXX", "X....", "X....", "X....", ".XXXX"],
    "E": ["XXXXX", "X....", "XXXX.", "X....", "XXXXX"],
    "F": ["XXXXX", "X....", "XXXX.", "X....", "X...."],
    "G": [".XXXX", "X....", "X..XX", "X...X", ".XXX."],
    "I": [".XXX.", "..X..", "..X..", "..X..", ".XXX."],
    "J": ["..XXX", "...X.", "...X.", "X..X.", ".XX.."],
    "M": ["X...X", "XX.XX", "X.X.X", "X...X", "X...X"],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", ".XXX."],
    "P": ["XXXX.", "X...X", "XXXX.", "X....", "X...."],
    "R": ["XXXX.", "X...X", "XXXX.", "X..X.", "X...X"],
    "S": [".XXXX", "X....", ".XXX.", "....X", "XXXX."],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X.."],
    "V": ["X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "W": ["X...X", "X...X", "X.X.X", "XX.XX", "X...X"],
    "X": ["X...X", ".X.X.", "..X..", ".X.X.", "X...X"],
    "?": [".XXX.", "X...X", "..XX.", ".....", "..X.."],
}

# id: (label, band colour, movie?)
BADGES = {
    338: ("ASF", 14, True),
    345: ("AVI", 4, True),
    346: ("BMP", 5, False),
    347: ("GIF", 7, False),
    348: ("MOV", 15, True),
    349: ("JPG", 9, False),
    350: ("MPG", 10, True),
    351: ("PCX", 13, False),
    352: ("PNG", 8, False),
    353: ("RM", 4, True),
    354: ("TIF", 10, False),
    355: ("?", 3, False),
    356: ("WEBP", 9, False),
    357: ("AVIF", 14, False),
    358: ("SVG", 5, False),
    359: ("APNG", 7, False),
}

SIZE = 32


def draw(label, band, movie):
    px = [[2] * SIZE for _ in range(SIZE)]  # light grey cell

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # A sheet of paper with a folded top-right corner and a dark outline.
    rect(4, 1, 27, 30, 1)
    for i in range(6):
        for j in range(6 - i):
            px[1 + i][27 - j] = 2
        px[1 + i][27 - (5 - i)] = 3
    for y in range(1, 31):
        px[y][4] = 3
        if y > 6:
            px[y][27] = 3
    for x in range(4, 22):
        px[1][x] = 3
    for x in range(4, 28):
        px[30][x] = 3

    if movie:
        # A strip of film: dark body, sprocket holes, a white play triangle.
        rect(7, 6, 24, 18, 0)
        for x in range(8, 24, 3):
            px[7][x] = 1
            px[17][x] = 1
        for i in range(5):
            for y in range(9 + i, 16 - i):
                px[y][13 + i] = 1
    else:
        # A landscape: sky, sun, two green hills.
        rect(7, 6, 24, 18, 11)
        rect(19, 8, 21, 10, 6)
        for x in range(7, 25):
            top = min(abs(x - 11) + 12, abs(x - 19) + 13)
            for y in range(max(top, 6), 19):
                px[y][x] = 7 if abs(x - 11) + 12 <= abs(x - 19) + 13 else 12

    # The type's name in white on a coloured band.
    width = len(label) * 6 - 1
    if width <= 22:
        rect(5, 21, 26, 28, band)
        left = 5 + (22 - width) // 2
    else:  # four letters: the band reaches over the sheet's edges
        rect(4, 21, 27, 28, band)
        left = 4
    for n, letter in enumerate(label):
        for gy, line in enumerate(GLYPHS[letter]):
            for gx, c in enumerate(line):
                if c == "X":
                    px[22 + gy][left + n * 6 + gx] = 1
    return px


def bitmap(px):
    rows = b""
    for y in reversed(range(SIZE)):  # bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            row.append((px[y][x] << 4) | px[y][x + 1])
        rows += bytes(row)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(rows), 2835, 2835, 16, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    data = header + info + palette + rows
    assert len(data) == 630
    return data


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for badge_id, (label, band, movie) in BADGES.items():
        with open(os.path.join(here, f"badge_{badge_id}.bmp"), "wb") as f:
            f.write(bitmap(draw(label, band, movie)))
