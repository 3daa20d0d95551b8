#!/usr/bin/env bash
# Whole-crawl benchmark: a generated gallery (1,000 pages, 10,000 pictures) served by nginx on loopback,
# each response held back 50 ms by the echo module's echo_sleep, harvested by fotorake-cli
# (50 connections, DELAY 0) and, side by side, by wget -r (one connection) and httrack at its defaults
# and with 50 connections and its security limits lifted. Prints wall time, CPU time and peak memory of
# each, fotorake's ratio to the floor that the latency and the 100 ms pause set, and the time from the
# last answer nginx sent to the end of fotorake's run.
#
# Environment: PAGES, PICTURES (per page), LATENCY_MS (0: answers are not held back at all), CONNECTIONS,
# SKIP_SLOW=1 (only fotorake and the unlimited httrack), ONLY_FOTORAKE=1 (no peers at all), ONLY_WGET=1
# (wget as the only peer), DELAY_MS=N (fotorake's pause between connections in milliseconds instead of
# DELAY 0), FOTORAKE_CLI=PATH (a fotorake-cli already built; the release build is skipped), KEEP=1 (keep
# the work folder), BENCH_DIR (where to work), MIN_WIDTH=N (fotorake's task gets a profile with that
# minimum width; the pictures it stored and filtered are checked against the widths of the site's
# pictures).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
pages=${PAGES:-1000}
pictures=${PICTURES:-10}
latency=${LATENCY_MS:-50}
connections=${CONNECTIONS:-50}
work="$(mktemp -d "${BENCH_DIR:-/tmp}/fotorake-bench.XXXXXX")"
source "$root/bench/crawl/serve_site.sh"

cleanup()
{
    stop_site
    if [ "${KEEP:-0}" = 1 ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

if [ -n "${FOTORAKE_CLI:-}" ]; then
    cli=$FOTORAKE_CLI
else
    "$root/scripts/install-deps" --tests
    "$root/scripts/build" release >&2
    cli="$root/build-release/cli/fotorake-cli"
fi
for tool in wget httrack nginx bc; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
[ "$latency" = 0 ] || [ -f "$echo_module" ] || { echo "missing $echo_module (libnginx-mod-http-echo)" >&2; exit 1; }

echo "Generating the gallery ($pages pages, $((pages * pictures)) pictures)..." >&2
python3 "$root/bench/crawl/make_site.py" "$work/site" "$pages" "$pictures"
links=$((pages + pages * pictures))

serve_site "$work/site" "$work/nginx" "$latency"

results="$work/results.txt"
: > "$results"
# measure NAME FOLDER LIMIT COMMAND...: wall seconds, CPU seconds and peak memory of one harvest, the
# pictures and pages it left in FOLDER, and whether it finished within LIMIT seconds (0: no limit).
measure()
{
    local name=$1 folder=$2 limit=$3
    shift 3
    echo "Running $name..." >&2
    mkdir -p "$folder"
    local finished=1
    /usr/bin/time -f "%e %U %S %M" -o "$work/$name.time" timeout "$limit" "$@" \
        >"$work/$name.out" 2>"$work/$name.err" || { [ $? = 124 ] && finished=0 || true; }
    read -r wall user system peak < <(tail -1 "$work/$name.time")
    local stored fetched
    stored=$(find "$folder" -type f -name '*.png' | wc -l)
    fetched=$links
    [ "$finished" = 1 ] || fetched=$((stored + $(find "$folder" -type f -name 'p[0-9]*.html' | wc -l) + 1))
    printf '%s %s %s %s %s %s %s\n' "$name" "$wall" "$(echo "$user + $system" | bc)" "$peak" "$stored" \
        "$finished" "$fetched" >>"$results"
}

config="$work/config"
profile=()
if [ -n "${MIN_WIDTH:-}" ]; then
    id=$("$cli" --config-dir "$config" --profiles "$config/Fotorake.prf" profile add narrowest "minWidth=$MIN_WIDTH")
    profile=(--profile "$id")
fi
pause=(--delay 0)
[ -n "${DELAY_MS:-}" ] && pause=(--delay-ms "$DELAY_MS")
measure fotorake "$work/fotorake/gallery.files" 0 \
    "$cli" --config-dir "$config" --profiles "$config/Fotorake.prf" --quiet crawl "$start_url" \
    --out "$work/fotorake/gallery.FRP" --connections "$connections" "${pause[@]}" --json "${profile[@]}"
if [ -n "${MIN_WIDTH:-}" ]; then
    python3 "$root/bench/crawl/check_min_width.py" "$work/site" "$work/fotorake/gallery.files" "$MIN_WIDTH" \
        "$work/fotorake.out" || exit 1
fi
# /usr/bin/time's end of the run is the file's last change; nginx logged the last answer before it.
run_end=$(stat -c %.3Y "$work/fotorake.time")
last_answer=$(sort -n "$work/nginx/access.log" | tail -1)
requests=$(wc -l <"$work/nginx/access.log")
tail_seconds=$(echo "scale=3; $run_end - $last_answer" | bc)
if [ "${ONLY_WGET:-0}" = 1 ]; then
    measure wget "$work/wget" 0 wget -r -l inf -np -nv -P "$work/wget" "$start_url"
elif [ "${ONLY_FOTORAKE:-0}" != 1 ]; then
    # httrack fetches about one link a second here whatever its settings, so it gets a time limit
    # (HTTRACK_LIMIT seconds) and its full time is extrapolated from the links it fetched.
    httrack_limit=${HTTRACK_LIMIT:-600}
    measure httrack-unlimited "$work/httrack-unlimited" "$httrack_limit" \
        httrack "$start_url" -O "$work/httrack-unlimited" -q -c"$connections" --disable-security-limits \
        -%c1000 -A1000000000 -s0 -I0 -%I0
    if [ "${SKIP_SLOW:-0}" != 1 ]; then
        measure wget "$work/wget" 0 wget -r -l inf -np -nv -P "$work/wget" "$start_url"
        measure httrack-defaults "$work/httrack-defaults" "$httrack_limit" \
            httrack "$start_url" -O "$work/httrack-defaults" -q
    fi
fi

floor=$(echo "scale=2; $links * ($latency / 1000 + 0.1) / $connections" | bc)
echo
echo "Gallery: $pages pages, $((pages * pictures)) pictures ($links links); latency ${latency} ms per response"
echo "Floor for $connections connections with the 100 ms pause: ${floor} s"
echo "fotorake: $(cat "$work/fotorake.out")"
echo "fotorake: $requests requests; last answer to the end of the run: ${tail_seconds} s"
echo "Floor for those requests: $(echo "scale=2; $requests * ($latency / 1000 + 0.1) / $connections" | bc) s"
printf '%-18s %10s %9s %12s %9s %9s %s\n' tool "wall s" "CPU s" "CPU s/1000" "peak MB" pictures note
while read -r name wall cpu peak stored finished fetched; do
    note=""
    if [ "$finished" = 0 ]; then
        estimate=$(echo "scale=0; $wall * $links / $fetched" | bc)
        note="stopped after ${wall} s with $fetched of $links links; about $estimate s for all"
        wall=$estimate
    fi
    printf '%-18s %10.1f %9.1f %12.2f %9.1f %9d %s\n' "$name" "$wall" "$cpu" \
        "$(echo "scale=4; $cpu * 1000 / $fetched" | bc)" "$(echo "scale=1; $peak / 1024" | bc)" "$stored" "$note"
    echo "$name $wall" >>"$work/walls.txt"
done <"$results"
ours=$(awk '$1 == "fotorake" { print $2 }' "$work/walls.txt")
echo "fotorake / floor: $(echo "scale=2; $ours / $floor" | bc)"
while read -r name wall; do
    [ "$name" = fotorake ] || echo "fotorake / $name: $(echo "scale=3; $ours / $wall" | bc)"
done <"$work/walls.txt"
