#!/usr/bin/env bash
# The G-code panel's timings: usage "replay/bench/run_panel_bench.sh BUILD [RUNS] [CPU]" with a
# release build folder (cmake -S . -B release -G Ninja -DNST_PROFILE=release; targets nstsample
# ncreplay-panel-bench). A sample installation gets C:\KTV9R\INP\PANEL50K.GCD, a sheet program of
# 50,003 lines: 2,000 blocks of 25 single hits on a grid of 40 by 50 blocks, each block's first
# line a tool call, T103 (RO 5) and T211 (RE 30 x 5) in turn (1,000 lines call T211), with PLATE-A's
# machine/tool file. ncreplay-panel-bench then times, offscreen on one core (CPU, default 1),
# RUNS repetitions (default 5) of the panel's opening, of a run tick at code 204 near the end and
# of Replace All of T211 by T210 and back; Google Benchmark prints the medians.
set -euo pipefail
build="$(cd "${1:?usage: run_panel_bench.sh BUILD [RUNS] [CPU]}" && pwd)"
runs="${2:-5}"
cpu="${3:-1}"
work="$(mktemp -d /tmp/panelbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$build/bin/nstsample" "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
inp="$work/inst/C/KTV9R/INP"
bin="$work/inst/C/KTV9R/FMS/BIN"

awk 'BEGIN {
    printf "(PANEL50K  2000 BLOCKS OF 25 HITS, TOOLS 103 AND 211 IN TURN)\n"
    printf "G92X3000.Y1500.\n"
    for (b = 0; b < 2000; ++b) {
        x = 20 + 72 * (b % 40); y = 20 + 28 * int(b / 40)
        printf "G90X%.1fY%.1fT%s\n", x, y, (b % 2 == 0) ? "103" : "211"
        for (h = 1; h < 25; ++h)
            printf "X%.1fY%.1f\n", x + 2.5 * h, y
    }
    printf "G50\n"
}' >"$inp/PANEL50K.GCD"
cp "$inp/PLATE-A.GMT" "$inp/PANEL50K.GMT"
echo "== PANEL50K: $(wc -l <"$inp/PANEL50K.GCD") lines, $(grep -c T211 "$inp/PANEL50K.GCD") lines with T211"

cd "$bin"
QT_QPA_PLATFORM=offscreen taskset -c "$cpu" "$build/tests/ncreplay-panel-bench" \
    'C:\KTV9R\INP\PANEL50K' --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    2> >(grep -v "does not support raise" >&2)
