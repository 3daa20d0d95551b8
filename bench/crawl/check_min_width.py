#!/usr/bin/env python3
"""Checks a harvest of the benchmark gallery made with a minimum-width profile: every picture of the
site narrower than the minimum was filtered (the run's picturesFiltered), none of them was stored, and
every wider one was. Usage: check_min_width.py SITE_FOLDER PICTURE_FOLDER MIN_WIDTH RUN_JSON"""

import json
import os
import struct
import sys


def png_widths(folder):
    """The width of every PNG below folder, from its IHDR chunk."""
    widths = []
    for parent, _, names in os.walk(folder):
        for name in names:
            if name.endswith(".png"):
                with open(os.path.join(parent, name), "rb") as picture:
                    widths.append(struct.unpack(">I", picture.read(24)[16:20])[0])
    return widths


def main():
    site, stored_folder, minimum, run_json = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    with open(run_json) as run:
        counters = json.load(run)
    site_widths = png_widths(site)
    narrow = sum(1 for width in site_widths if width < minimum)
    stored_widths = png_widths(stored_folder)
    stored_narrow = sum(1 for width in stored_widths if width < minimum)
    print("min width %d: site has %d pictures, %d narrower; run filtered %d, stored %d (%d narrower)"
          % (minimum, len(site_widths), narrow, counters["picturesFiltered"], len(stored_widths), stored_narrow))
    ok = (counters["picturesFiltered"] == narrow and stored_narrow == 0
          and len(stored_widths) == len(site_widths) - narrow == counters["picturesDownloaded"])
    print("check: %s" % ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
