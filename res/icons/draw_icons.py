#!/usr/bin/env python3
"""Draws Fotorake's icons as small SVG files: the application icon, the toolbar buttons (named by
the command), the tab icons, the task tree's state images in a light and a dark set, the folder and
profile images, the password dialog icons and the About banner. Run it from anywhere; it writes
<name>.svg beside itself and resources.qrc for the program."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))


def svg(body, width=16, height=16):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>\n')


def page(fill="#ffffff", stroke="#505050"):
    return (f'<path d="M3 1.5h7l3 3v10h-10z" fill="{fill}" stroke="{stroke}"/>'
            f'<path d="M10 1.5v3h3" fill="none" stroke="{stroke}"/>')


def folder(fill="#e8b840", stroke="#8a6410"):
    return (f'<path d="M1.5 3.5h5l1.5 1.5h6.5v8.5h-13z" fill="{fill}" stroke="{stroke}"/>'
            f'<path d="M1.5 6.5h13" stroke="{stroke}"/>')


def picture(x=1.5, y=2.5, w=13, h=11):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#bfe0ff" stroke="#3a5f8a"/>'
            f'<path d="M{x} {y + h}l{w * 0.35} {-h * 0.55}l{w * 0.25} {h * 0.35}l{w * 0.15} {-h * 0.2}'
            f'l{w * 0.25} {h * 0.4}z" fill="#3c9a4a"/>'
            f'<circle cx="{x + w * 0.75}" cy="{y + h * 0.3}" r="{h * 0.12}" fill="#f0c020"/>')


def magnifier(colour="#3a5f8a"):
    return (f'<circle cx="6.5" cy="6.5" r="4" fill="#e8f4ff" stroke="{colour}" stroke-width="1.6"/>'
            f'<path d="M9.5 9.5l5 5" stroke="{colour}" stroke-width="2.2" stroke-linecap="round"/>')


def text(content, size=11, colour="#ffffff", x=8, y=12.5):
    return (f'<text x="{x}" y="{y}" font-family="sans-serif" font-size="{size}" font-weight="bold" '
            f'text-anchor="middle" fill="{colour}">{content}</text>')


def state_images(box, tick, cross, dark):
    """Images 0-3 of the task tree: ticked box, crossed box, signal light, green dot."""
    frame = f'<rect x="2.5" y="2.5" width="11" height="11" rx="1" fill="{box}" stroke="{tick}"/>'
    return [
        svg(frame + f'<path d="M4.5 8.5l2.5 2.5l4.5-6" fill="none" stroke="{tick}" stroke-width="1.8"/>'),
        svg(frame + f'<path d="M5 5l6 6M11 5l-6 6" stroke="{cross}" stroke-width="1.8"/>'),
        svg(f'<rect x="5" y="1" width="6" height="14" rx="2" fill="{"#202020" if not dark else "#505050"}"/>'
            '<circle cx="8" cy="4" r="1.6" fill="#e03020"/><circle cx="8" cy="8" r="1.6" fill="#f0c020"/>'
            '<circle cx="8" cy="12" r="1.6" fill="#30c040"/>'),
        svg('<circle cx="8" cy="8" r="4.5" fill="#30b040" stroke="#1c7028"/>'),
    ]


ICONS = {
    # the application
    128: svg('<rect x="1" y="1" width="30" height="30" rx="5" fill="#2f6fb0"/>' +
             '<rect x="6" y="7" width="20" height="15" fill="#bfe0ff" stroke="#ffffff"/>' +
             '<path d="M6 22l7-8l5 5l3-3l5 6z" fill="#3c9a4a"/><circle cx="21" cy="11" r="2" fill="#f0c020"/>' +
             '<path d="M8 26h16M10 26v3M16 26v3M22 26v3" stroke="#f0c020" stroke-width="2"/>', 32, 32),
    # toolbar 128
    "new-task": svg(page() + '<path d="M8 6v7M4.5 9.5h7" stroke="#2a8a2a" stroke-width="2"/>'),
    "remove-task": svg(page() + '<path d="M4.5 9.5h7" stroke="#c03020" stroke-width="2"/>'),
    "start": svg('<path d="M4 2.5v11l9-5.5z" fill="#30a040" stroke="#1c6a28"/>'),
    "pause": svg('<rect x="3.5" y="2.5" width="3" height="11" fill="#3a6fb0"/>'
               '<rect x="9.5" y="2.5" width="3" height="11" fill="#3a6fb0"/>'),
    "abort": svg('<rect x="3" y="3" width="10" height="10" fill="#c83020" stroke="#801810"/>'),
    "new-project": svg(page() + '<path d="M11 11l3-3M12.5 9.5l1 1" stroke="#f0a020"/>'),
    "open-project": svg(folder() + '<path d="M3 13.5l2-5h10.5l-2 5z" fill="#f4d070" stroke="#8a6410"/>'),
    "save-project": svg('<rect x="2" y="2" width="12" height="12" rx="1" fill="#3a5f8a"/>'
               '<rect x="4" y="2.5" width="8" height="4.5" fill="#ffffff"/>'
               '<rect x="4" y="9" width="8" height="5" fill="#d0d8e0"/>'),
    "search-pictures": svg(magnifier()),
    # Two overlapping pictures: pictures that look alike.
    "similar-pictures": svg(picture(0.5, 0.5, 10, 8) + picture(5.5, 6.5, 10, 8)),
    "options": svg('<circle cx="8" cy="8" r="4.5" fill="none" stroke="#505a66" stroke-width="3" '
               'stroke-dasharray="2.4 1.1"/><circle cx="8" cy="8" r="2.5" fill="#9aa6b2" stroke="#505a66"/>'),
    "delete-picture": svg('<path d="M3 3l10 10M13 3l-10 10" stroke="#d02818" stroke-width="2.6" stroke-linecap="round"/>'),
    "copy-picture": svg('<rect x="1.5" y="1.5" width="8" height="10" fill="#ffffff" stroke="#505050"/>'
               '<rect x="6.5" y="4.5" width="8" height="10" fill="#e8f4ff" stroke="#3a5f8a"/>'),
    "move-picture": svg(folder() + '<path d="M3 10h7M8 7.5l3 2.5l-3 2.5" fill="none" stroke="#2a5fb0" stroke-width="1.6"/>'),
    "picture-properties": svg(page() + '<path d="M5 7h6M5 9.5h6M5 12h4" stroke="#3a5f8a"/>'),
    "thumbnail-mode": svg(''.join(f'<rect x="{x}" y="{y}" width="5" height="5" fill="#bfe0ff" stroke="#3a5f8a"/>'
                       for x in (2.5, 8.5) for y in (2.5, 8.5))),
    "detail-mode": svg(''.join(f'<rect x="2" y="{y}" width="2" height="2" fill="#3a5f8a"/>'
                       f'<path d="M6 {y + 1}h8" stroke="#505050"/>' for y in (2.5, 6.5, 10.5))),
    "about": svg('<circle cx="8" cy="8" r="6.5" fill="#2f6fb0"/>' + text("i")),
    "whats-this": svg('<path d="M1.5 1.5v10l2.5-2.5l2 4l1.5-0.8l-2-4h3.5z" fill="#ffffff" stroke="#202020"/>'
               '<circle cx="11.5" cy="6" r="4" fill="#2f6fb0"/>' + text("?", 7, x=11.5, y=8.5)),
    # tabs of the main area and of the project window
    295: svg(picture()),
    292: svg(magnifier("#2f6fb0")),
    300: svg(page() + '<rect x="4.5" y="10" width="2" height="3" fill="#c03020"/>'
             '<rect x="7" y="7" width="2" height="6" fill="#2a8a2a"/><rect x="9.5" y="5" width="2" height="8" '
             'fill="#2f6fb0"/>'),
    291: svg('<path d="M2 4.5h12M2 8h12M2 11.5h12" stroke="#505050"/>'
             '<rect x="9" y="3" width="2.5" height="3" fill="#2f6fb0"/><rect x="4" y="6.5" width="2.5" height="3" '
             'fill="#2f6fb0"/><rect x="7" y="10" width="2.5" height="3" fill="#2f6fb0"/>'),
    294: svg('<rect x="1.5" y="2.5" width="13" height="9" fill="#203040" stroke="#505050"/>'
             '<path d="M3 9l3-3l2 2l4-4" fill="none" stroke="#30d050"/><path d="M5 14.5h6M8 11.5v3" '
             'stroke="#505050"/>'),
    269: svg('<rect x="2.5" y="2.5" width="4" height="4" fill="#ffffff" stroke="#2a8a2a"/>'
             '<rect x="2.5" y="9.5" width="4" height="4" fill="#ffffff" stroke="#c03020"/>'
             '<path d="M8.5 4.5h6M8.5 11.5h6" stroke="#505050" stroke-width="1.5"/>'),
    290: svg('<path d="M1.5 2.5h13l-5 6v5l-3 1.5v-6.5z" fill="#bfe0ff" stroke="#3a5f8a"/>'),
    # the project root folder and the profile images (folder, picture)
    277: svg(folder()),
    2020: svg(folder()),
    2021: svg(picture(2, 3, 12, 10)),
    # password dialogs: a key, a lock
    365: svg('<circle cx="10" cy="10" r="6" fill="#f0c020" stroke="#8a6410" stroke-width="1.5"/>'
             '<circle cx="8" cy="8" r="1.8" fill="#ffffff"/><path d="M14 14l13 13M22 22l3-3M25 25l3-3" '
             'stroke="#8a6410" stroke-width="3"/>', 32, 32),
    366: svg('<path d="M10 14v-4a6 6 0 0 1 12 0v4" fill="none" stroke="#505a66" stroke-width="3"/>'
             '<rect x="6" y="14" width="20" height="15" rx="2" fill="#f0c020" stroke="#8a6410"/>'
             '<circle cx="16" cy="20.5" r="2" fill="#5a4008"/><path d="M16 22v3" stroke="#5a4008" '
             'stroke-width="2"/>', 32, 32),
    # the About banner
    372: svg('<defs><linearGradient id="sky" x1="0" x2="1"><stop offset="0" stop-color="#1c3f70"/>'
             '<stop offset="1" stop-color="#4f8fd0"/></linearGradient></defs>'
             '<rect width="320" height="64" fill="url(#sky)"/>'
             '<rect x="12" y="10" width="52" height="40" fill="#bfe0ff" stroke="#ffffff" stroke-width="2"/>'
             '<path d="M12 50l18-20l12 12l8-8l14 16z" fill="#3c9a4a"/><circle cx="52" cy="20" r="5" fill="#f0c020"/>'
             '<text x="80" y="42" font-family="serif" font-size="30" font-style="italic" font-weight="bold" '
             'fill="#ffffff">Fotorake</text>'
             '<text x="312" y="56" text-anchor="end" font-family="sans-serif" font-size="11" fill="#e0ecf8">picture harvester</text>',
             320, 64),
}

for index, image in enumerate(state_images("#ffffff", "#2a7a2a", "#c03020", False)):
    ICONS[272620 + index] = image
for index, image in enumerate(state_images("#303030", "#70e070", "#ff7060", True)):
    ICONS[272630 + index] = image


def main():
    for number, content in ICONS.items():
        with open(os.path.join(HERE, f"{number}.svg"), "w", encoding="ascii") as out:
            out.write(content)
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/icons">']
    lines += [f'    <file alias="{number}.svg">../../res/icons/{number}.svg</file>' for number in sorted(ICONS, key=str)]
    lines += ['</qresource>', '</RCC>', '']
    with open(os.path.join(HERE, "..", "..", "ui", "app", "resources.qrc"), "w", encoding="ascii") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
