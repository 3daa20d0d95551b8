#!/usr/bin/env bash
# The desktop program's crawl beside fotorake-cli's: bench/crawl's generated gallery served by nginx on
# loopback, each response held back LATENCY_MS, harvested with CONNECTIONS connections and DELAY 0, once
# by fotorake-cli and once from the window (bench_gui_crawl under Xvfb, its event loop watched by a 10 ms
# probe). Prints wall time and peak memory of both, the GUI thread's lateness (p99 and maximum, outside
# modal dialogs) and each figure against its target: p99 < 50 ms, maximum < 250 ms, wall time at most
# 1.05 times the CLI's, peak memory at most the CLI's + 80 MB. With ROUNDS, the two crawls take turns that
# many times, so that a shared machine's changing load falls on both alike; the figures of each round are
# printed, and the verdicts are those of the last.
#
# Environment: PAGES (1000), PICTURES per page (10), LATENCY_MS (50), CONNECTIONS (50), ROUNDS (1), BUILD
# (the build folder, build), KEEP=1 (keep the work folder), BENCH_DIR (where to work).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
pages=${PAGES:-1000}
pictures=${PICTURES:-10}
latency=${LATENCY_MS:-50}
connections=${CONNECTIONS:-50}
rounds=${ROUNDS:-1}
build="${BUILD:-$root/build}"
work="$(mktemp -d "${BENCH_DIR:-/tmp}/fotorake-gui-bench.XXXXXX")"
source "$root/bench/crawl/serve_site.sh"

cleanup()
{
    stop_site
    if [ "${KEEP:-0}" = 1 ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

for tool in nginx bc xvfb-run; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ -f "$echo_module" ] || { echo "missing $echo_module (libnginx-mod-http-echo)" >&2; exit 1; }
[ -f "$build/build.ninja" ] || CCACHE_BASEDIR="$root" "$root/scripts/build" default >&2
cmake --build "$build" --target fotorake-cli fotorake-scriptbox bench_gui_crawl >&2
cli="$build/cli/fotorake-cli"
gui="$build/bench/bench_gui_crawl"

echo "Generating the gallery ($pages pages, $((pages * pictures)) pictures)..." >&2
python3 "$root/bench/crawl/make_site.py" "$work/site" "$pages" "$pictures"
serve_site "$work/site" "$work/nginx" "$latency"

for round in $(seq 1 "$rounds"); do
    rm -rf "$work/cli" "$work/gui"
    echo "Round $round: crawling with fotorake-cli..." >&2
    mkdir -p "$work/cli"
    /usr/bin/time -f "%e %M" -o "$work/cli.time" "$cli" --config-dir "$work/cli/config" \
        --profiles "$work/cli/config/Fotorake.prf" --quiet crawl "$start_url" --out "$work/cli/gallery.FRP" \
        --connections "$connections" --delay 0 --json >"$work/cli.out" 2>"$work/cli.err"
    read -r cli_wall cli_peak < <(tail -1 "$work/cli.time")
    cli_pictures=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["picturesDownloaded"])' "$work/cli.out")

    echo "Round $round: crawling from the window..." >&2
    xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/time -f "%e %M" -o "$work/gui.time" \
        env QT_QPA_PLATFORM=xcb "$gui" "$start_url" "$work/gui" "$connections" >"$work/gui.out" 2>"$work/gui.err"
    read -r gui_wall gui_peak < <(tail -1 "$work/gui.time")
    gui_line=$(cat "$work/gui.out")
    p99=$(sed -E 's/.*p99 ([0-9.]+) ms.*/\1/' <<<"$gui_line")
    max=$(sed -E 's/.*max ([0-9.]+) ms.*/\1/' <<<"$gui_line")

    verdict() { if [ "$(echo "$1" | bc)" = 1 ]; then echo met; else echo MISSED; fi; }
    ratio=$(echo "scale=3; $gui_wall / $cli_wall" | bc)
    extra=$(echo "scale=1; ($gui_peak - $cli_peak) / 1024" | bc)
    echo
    echo "Round $round of $rounds, load $(cut -d" " -f1-3 /proc/loadavg)"
    echo "Gallery: $pages pages, $((pages * pictures)) pictures; latency ${latency} ms; $connections connections"
    echo "fotorake-cli: wall ${cli_wall} s, peak $(echo "scale=1; $cli_peak / 1024" | bc) MB, $cli_pictures pictures"
    echo "window:       wall ${gui_wall} s, peak $(echo "scale=1; $gui_peak / 1024" | bc) MB; $gui_line"
    echo "lateness p99 ${p99} ms (target < 50): $(verdict "$p99 < 50")"
    echo "lateness max ${max} ms (target < 250): $(verdict "$max < 250")"
    echo "wall ratio ${ratio} (target <= 1.05): $(verdict "$ratio <= 1.05")"
    echo "peak memory over the CLI's: ${extra} MB (target <= 80): $(verdict "$extra <= 80")"
done
