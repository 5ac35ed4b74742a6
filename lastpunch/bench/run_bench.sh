#!/usr/bin/env bash
# The timed opening steps and canvas of the last-hit program: usage "lastpunch/bench/run_bench.sh
# BUILD [RUNS] [CPU]" with a release build folder (cmake -S . -B release -G Ninja
# -DNST_PROFILE=release; targets nstsample standins TurretGen NcUnfold partreleasebench
# partrelease_canvas_bench). A sample installation with the unloading set (M1.KZP) gets
# PLATE2K.GCD (2,000 hits, 50 holes); in its program folder, on one core (CPU, default 0),
# partreleasebench times RUNS (default 7) document opens of it, RUNS fresh opening sequences of it
# and RUNS makings of the four angle files of LINK-E and of PLATE2K, and prints the runs and
# medians; then partrelease_canvas_bench times the canvas's full redraw and hover step on PLATE2K
# offscreen (RUNS repetitions, medians).
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [CPU]}" && pwd)"
runs="${2:-7}"
cpu="${3:-0}"
work="$(mktemp -d /tmp/prbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$build/bin/nstsample" --unloading "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
bin="$work/inst/C/KTV9R/FMS/BIN"
cd "$bin"
"$build/tests/partreleasebench" write
taskset -c "$cpu" "$build/tests/partreleasebench" open "$runs"
taskset -c "$cpu" "$build/tests/partreleasebench" fresh "$runs"
taskset -c "$cpu" "$build/tests/partreleasebench" angles "$runs"
if [[ -x "$build/tests/partrelease_canvas_bench" ]]; then
    QT_QPA_PLATFORM=offscreen taskset -c "$cpu" "$build/tests/partrelease_canvas_bench" \
        --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true
fi
