#!/usr/bin/env bash
# Seeds for the fuzz targets of WebP, AVIF, animated PNG and SVG, made here with Debian's tools (cwebp,
# img2webp, avifenc, ImageMagick) and by hand, never taken from elsewhere.
# Usage: tests/fuzz/make_web_format_seeds.sh CORPUS_ROOT   (fills CORPUS_ROOT/<target>/)
set -euo pipefail
root=${1:?usage: $0 CORPUS_ROOT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 24x16 -depth 8 gradient:red-blue "$work/a.png"
convert -size 24x16 -depth 8 gradient:green-yellow -alpha set -channel A -evaluate set 50% "$work/b.png"
cwebp -quiet -q 40 "$work/a.png" -o "$work/lossy.webp"
cwebp -quiet -lossless "$work/b.png" -o "$work/lossless.webp"
img2webp -loop 3 -d 80 "$work/a.png" -d 120 -lossy "$work/b.png" -o "$work/animated.webp" >/dev/null 2>&1
avifenc -s 10 "$work/a.png" "$work/still.avif" >/dev/null
avifenc -s 10 "$work/b.png" "$work/alpha.avif" >/dev/null
avifenc -s 10 --duration 3 "$work/a.png" "$work/a.png" "$work/sequence.avif" >/dev/null
convert -delay 10 "$work/a.png" -delay 20 "$work/b.png" -loop 2 "$work/animated.gif"
printf '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 20"><defs><linearGradient id="g"><stop offset="0" stop-color="red"/></linearGradient></defs><circle cx="10" cy="10" r="8" fill="url(#g)"/><use href="#c"/><text>&amp;</text></svg>' >"$work/drawing.svg"
printf '<?xml version="1.0"?>\n<!DOCTYPE svg [<!ENTITY ns "http://www.w3.org/2000/svg">]>\n<svg xmlns="&ns;" width="2in" height="3cm"><rect width="5" height="5"/></svg>' >"$work/entity.svg"
gzip -9 -c "$work/drawing.svg" >"$work/drawing.svgz"

# An animated PNG, chunk by chunk: two frames, the second blended over part of the first.
python3 - "$work/animated.png" <<'PYTHON'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def pixels(width, height, rgba):
    return zlib.compress(b"".join(b"\0" + bytes(rgba) * width for _ in range(height)))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 6, 8, 6, 0, 0, 0))
png += chunk(b"acTL", struct.pack(">II", 2, 0))
png += chunk(b"fcTL", struct.pack(">IIIIIHHBB", 0, 8, 6, 0, 0, 10, 100, 1, 0))
png += chunk(b"IDAT", pixels(8, 6, (200, 20, 20, 255)))
png += chunk(b"fcTL", struct.pack(">IIIIIHHBB", 1, 4, 3, 2, 2, 20, 100, 2, 1))
png += chunk(b"fdAT", struct.pack(">I", 2) + pixels(4, 3, (20, 20, 200, 128)))
png += chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PYTHON

seed() { local target=$root/$1; shift; mkdir -p "$target"; cp "$@" "$target/"; }
for format in webp avif; do
    seed "fuzz_${format}_header" "$work"/*."$format"
    seed "fuzz_decode_${format}" "$work"/*."$format"
done
seed fuzz_svg_header "$work"/*.svg "$work"/*.svgz
seed fuzz_decode_svg "$work"/*.svg "$work"/*.svgz
seed fuzz_apng_header "$work/animated.png" "$work/a.png"
seed fuzz_animation "$work/animated.png" "$work/animated.webp" "$work/sequence.avif" "$work/animated.gif"
seed fuzz_analyse_header "$work"/*.webp "$work"/*.avif "$work/animated.png" "$work"/*.svg "$work"/*.svgz
