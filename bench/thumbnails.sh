#!/usr/bin/env bash
# Thumbnails per second: fotorake-cli (inspect --thumb) side by side with vipsthumbnail and ImageMagick's
# convert -thumbnail, each on one core, at the thumbnail size of the default settings (90 x 80), over a
# set of 2-12 megapixel JPEGs, a set of PNGs and the JPEGs' pictures as WebP and AVIF. The pictures are
# made once with ImageMagick, cwebp and avifenc into a cache folder. Beside the tools, the floor: the
# JPEGs decoded by libjpeg-turbo at 1/8 scale, the PNGs' data inflated by zlib and the WebPs decoded by
# libwebp scaled to twice a thumbnail's width, and nothing else (decode_limit). Needs hyperfine, libvips-tools, imagemagick, webp and libavif-bin.
#
#   bench/thumbnails.sh [CACHE_DIR] [RUNS]      (FORMATS="jpeg avif" measures only those)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache=${1:-${TMPDIR:-/tmp}/fotorake-bench-thumbnails}
runs=${2:-5}
cli=${FOTORAKE_CLI:-$root/build/cli/fotorake-cli}
limit=${DECODE_LIMIT:-$root/build/bench/decode_limit}
core=${BENCH_CORE:-0}

for tool in hyperfine vipsthumbnail convert cwebp avifenc python3; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$cli" ] && [ -x "$limit" ] || { echo "build first: scripts/build default ($cli or $limit missing)" >&2; exit 1; }

# Photo-like JPEGs: fractal texture at full size (about 2.2 bits per pixel at quality 90, as camera
# pictures have); PNGs smooth, made at a quarter of their size and scaled up, as drawings are.
sizes=(1632x1224 2048x1536 2304x1728 2592x1944 2816x2112 3072x2304 3264x2448 3456x2592 3648x2736 4000x3000)
mkdir -p "$cache/jpeg" "$cache/png" "$cache/webp" "$cache/avif"
for i in "${!sizes[@]}"; do
    size=${sizes[$i]}
    jpeg="$cache/jpeg/photo-$size.jpg"
    [ -f "$jpeg" ] || convert -seed "$i" -size "$size" plasma:fractal -quality 90 "$jpeg"
    # The web's photos: WebP at cwebp's default quality, AVIF at avifenc's defaults (4:4:4 from a JPEG
    # source is what avifenc keeps; 4:2:0 is what image services serve).
    webp="$cache/webp/photo-$size.webp"
    [ -f "$webp" ] || cwebp -quiet -q 75 "$jpeg" -o "$webp"
    avif="$cache/avif/photo-$size.avif"
    [ -f "$avif" ] || avifenc -s 8 -j 2 -y 420 "$jpeg" "$avif" >/dev/null
    if [ $((i % 2)) -eq 0 ]; then
        png="$cache/png/drawing-$size.png"
        width=${size%x*}
        height=${size#*x}
        [ -f "$png" ] || convert -seed "$i" -size "$((width / 4))x$((height / 4))" plasma:fractal -resize "$size!" -depth 8 "$png"
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export VIPS_CONCURRENCY=1 MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1

for format in ${FORMATS:-jpeg png webp avif}; do
    files=("$cache/$format"/*)
    count=${#files[@]}
    quoted=$(printf ' %q' "${files[@]}")
    floor=()
    case $format in
        jpeg) floor=(-n "libjpeg 1/8" "$(printf '%q' "$limit") jpeg$quoted") ;;
        png) floor=(-n "zlib inflate" "$(printf '%q' "$limit") png$quoted") ;;
        webp) floor=(-n "libwebp scaled" "$(printf '%q' "$limit") webp$quoted") ;;
    esac
    taskset -c "$core" hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$out/$format.json" \
        -n fotorake "$(printf '%q' "$cli") --quiet inspect --thumb $out --width 90 --height 80$quoted" \
        -n vipsthumbnail "vipsthumbnail --size 90x80 -o $out/%s_vips.jpg$quoted" \
        -n imagemagick "for f in$quoted; do convert \"\$f\" -thumbnail 90x80 $out/\$(basename \"\$f\")_im.jpg; done" \
        "${floor[@]}" >/dev/null
    python3 - "$out/$format.json" "$format" "$count" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
files = int(sys.argv[3])
# Wall time counts whatever else the machine runs; user + system time is what each tool itself spent.
wall = {r["command"]: files / r["mean"] for r in results}
cpu = {r["command"]: files / (r["user"] + r["system"]) for r in results}
print(f"{sys.argv[2]}: {files} pictures, one core")
print(f"  {'':14s} {'wall':>8s} {'per s':>8s} {'ratio':>7s}   {'cpu':>8s} {'per s':>8s} {'ratio':>7s}")
for r in results:
    name = r["command"]
    print(f"  {name:14s} {r['mean']:7.3f}s {wall[name]:8.1f} x{wall['fotorake'] / wall[name]:6.2f}"
          f"   {r['user'] + r['system']:7.3f}s {cpu[name]:8.1f} x{cpu['fotorake'] / cpu[name]:6.2f}")
    if name in ("libjpeg 1/8", "zlib inflate", "libwebp scaled"):
        print(f"  {'':14s} fotorake's cpu time is {100 * cpu[name] / cpu['fotorake']:.0f}% of this floor's")
PY
done
