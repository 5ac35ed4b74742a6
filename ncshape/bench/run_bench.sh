#!/usr/bin/env bash
# The timed runs of the interpreter: usage "ncshape/bench/run_bench.sh BUILD [RUNS] [CPU] [HITS]"
# with a release build folder (cmake -S . -B release-x -G Ninja -DNST_PROFILE=release; targets
# nstsample ncshapebench). A sample installation gets a program of HITS single hits (default
# 200,000) of a round tool; each mode runs RUNS times (default 7) on one core (CPU, default 2):
# "run" (reading pass and execution loop) and "analyze" (AnalyzeGCode: the object model built and
# freed). Printed per mode: the medians of the work's CPU time (user and system), its wall time,
# the lines per CPU second, and the peak resident memory of the process. Then "hits": a program
# of 2,000 lines with 50 pattern blocks of 200 hits each (G69 and G68) run as "run", printing the
# hits drawn and the hits per CPU second.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [CPU] [HITS]}" && pwd)"
runs="${2:-7}"
cpu="${3:-2}"
hits="${4:-200000}"
work="$(mktemp -d /tmp/ncbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

"$build/bin/nstsample" "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
bin="$work/inst/C/KTV9R/FMS/BIN"
prog='C:\KTV9R\INP\BENCH.GCD'
(cd "$bin" && "$build/tests/ncshapebench" write "$prog" "$hits")

for mode in run analyze; do
    cpus=() walls=() rates=() peaks=()
    for ((i = 0; i < runs; i++)); do
        (cd "$bin" && taskset -c "$cpu" /usr/bin/time -f "%M" -o "$work/time" \
            "$build/tests/ncshapebench" "$mode" "$prog" >"$work/out")
        read -r _ _ lines _ c _ w _ rate <"$work/out"
        cpus+=("$c")
        walls+=("$w")
        rates+=("$rate")
        peaks+=("$(tail -n 1 "$work/time")")
    done
    echo "== $mode ($lines lines)"
    echo "CPU seconds median: $(printf '%s\n' "${cpus[@]}" | median) (runs: ${cpus[*]})"
    echo "wall seconds median: $(printf '%s\n' "${walls[@]}" | median) (runs: ${walls[*]})"
    echo "lines per CPU second median: $(printf '%s\n' "${rates[@]}" | median)"
    echo "peak memory median: $(printf '%s\n' "${peaks[@]}" | median) KB"
done

patterns='C:\KTV9R\INP\PATTERNS.GCD'
(cd "$bin" && "$build/tests/ncshapebench" write-patterns "$patterns")
cpus=() walls=() rates=()
for ((i = 0; i < runs; i++)); do
    (cd "$bin" && taskset -c "$cpu" "$build/tests/ncshapebench" hits "$patterns" >"$work/out")
    read -r _ _ hits _ c _ w _ rate <"$work/out"
    cpus+=("$c")
    walls+=("$w")
    rates+=("$rate")
done
echo "== hits ($hits hits of 2,000 lines with 50 pattern blocks)"
echo "CPU seconds median: $(printf '%s\n' "${cpus[@]}" | median) (runs: ${cpus[*]})"
echo "wall seconds median: $(printf '%s\n' "${walls[@]}" | median) (runs: ${walls[*]})"
echo "hits per CPU second median: $(printf '%s\n' "${rates[@]}" | median)"
