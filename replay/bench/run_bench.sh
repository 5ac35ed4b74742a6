#!/usr/bin/env bash
# The timed runs of the simulator: usage "replay/bench/run_bench.sh BUILD [RUNS] [CPU]" with a
# release build folder (cmake -S . -B release-x -G Ninja -DNST_PROFILE=release; targets nstsample
# ncreplay-sim ncreplay-bench). A sample installation gets C:\KTV9R\INP\SHEET100K.GCD, a sheet program of 100,000
# hits in G28 and G66 rows (with PLATE-A's machine/tool file), and ncreplay-sim prepares, copies
# and simulates it RUNS times (default 5) in a process pinned to one core (CPU, default 2).
# Printed: the hits the simulation drew (counted from its dump), the medians of the wall time,
# the CPU time (user and system) and the peak resident memory.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [CPU]}" && pwd)"
runs="${2:-5}"
cpu="${3:-2}"
work="$(mktemp -d /tmp/simbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

"$build/bin/nstsample" "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
inp="$work/inst/C/KTV9R/INP"
bin="$work/inst/C/KTV9R/FMS/BIN"

# 500 G28 rows of 100 hits (a hit of the D5 tool 103, then 99 more at a 5 mm pitch), five rows
# side by side 600 mm apart and 100 rows 7 mm apart; then 1000 G66 rows of 50 hits (the 30 x 5
# rectangle 210 over 1426.5 mm: 49 steps of 28.5 mm), two side by side, 1.5 mm apart.
awk 'BEGIN {
    printf "(SHEET OF 100000 HITS IN G28 AND G66 ROWS)\n"
    printf "G92X3000.Y1500.\n"
    for (row = 0; row < 100; ++row)
        for (col = 0; col < 5; ++col) {
            printf "G90X%.1fY%.1fT103\n", 10 + 600 * col, 10 + 7 * row
            printf "G28I5.J0K99\n"
        }
    for (row = 0; row < 500; ++row)
        for (col = 0; col < 2; ++col) {
            printf "G72X%.1fY%.1f\n", 10 + 1500 * col, 750 + 1.5 * row
            printf "G66I1426.5J0P30.Q5.T210\n"
        }
    printf "G50\n"
}' >"$inp/SHEET100K.GCD"
cp "$inp/PLATE-A.GMT" "$inp/SHEET100K.GMT"

walls=() cpus=() peaks=()
for ((i = 0; i < runs; i++)); do
    (cd "$bin" && taskset -c "$cpu" /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
        "$build/bin/ncreplay-sim" 'C:\KTV9R\INP\SHEET100K' >"$work/out")
    read -r wall user system peak <"$work/time"
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.2f", u + s}')")
    peaks+=("$peak")
done
# Hits: every sub-step mark (the hits of the multi-hit lines) and every single-hit line.
hits="$(awk '/^line / {for (i = 1; i <= NF; ++i) if ($i == "marks") n += $(i + 1)}
             / kind 101 / {++n} END {print n}' "$work/out")"
echo "== ncreplay-sim on SHEET100K ($(grep -c '^line ' "$work/out") lines, $hits hits)"
echo "wall seconds median: $(printf '%s\n' "${walls[@]}" | median) (runs: ${walls[*]})"
echo "CPU seconds median: $(printf '%s\n' "${cpus[@]}" | median) (runs: ${cpus[*]})"
echo "peak memory median: $(printf '%s\n' "${peaks[@]}" | median) KB"

# The window offscreen: first paint, a step tick at the last line, Zoom All (ncreplay-bench).
if [[ -x "$build/tests/ncreplay-bench" ]]; then
    firsts=() ticks=() zooms=()
    for ((i = 0; i < runs; i++)); do
        (cd "$bin" && QT_QPA_PLATFORM=offscreen taskset -c "$cpu" \
            "$build/tests/ncreplay-bench" 'C:\KTV9R\INP\SHEET100K' >"$work/win")
        firsts+=("$(awk '/^first paint/ {print $3}' "$work/win")")
        ticks+=("$(awk '/^step tick/ {print $(NF-1)}' "$work/win")")
        zooms+=("$(awk '/^zoom all/ {print $3}' "$work/win")")
    done
    echo "== NcReplay's window on SHEET100K ($(awk '/^records/ {print $2}' "$work/win") records)"
    echo "first paint ms median: $(printf '%s\n' "${firsts[@]}" | median) (runs: ${firsts[*]})"
    echo "step tick at the last line ms median: $(printf '%s\n' "${ticks[@]}" | median) (runs: ${ticks[*]})"
    echo "Zoom All ms median: $(printf '%s\n' "${zooms[@]}" | median) (runs: ${zooms[*]})"
fi
