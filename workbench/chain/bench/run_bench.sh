#!/usr/bin/env bash
# The chain's poll, timed: usage "workbench/chain/bench/run_bench.sh BUILD [RUNS]" with a release
# build folder (-DNST_PROFILE=release, targets nestrun, nstsample, nst_recordingstub). The sample
# installation is built, FnStage, FnPlace, FnFinish and NstPlan are the recording stub (each ends
# at once and notes when it started and ended), and nestrun runs the sample job RUNS times
# (default 7). Printed: the gaps between one program's end and the next program's start (the poll
# that sees the end, the judge and any step inside the workbench in between, and the next
# program's own start-up), their median and maximum over all runs, and nestrun's wall time. The
# target: every gap within one 100 ms poll period (plus the few milliseconds of a process start).
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS]}" && pwd)"
runs="${2:-7}"
work="$(mktemp -d /tmp/chainbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

inst="$work/sample"
"$build/bin/nstsample" "$inst" >/dev/null
export NST_INSTALL="$inst"
bin="$inst/C/KTV9R/FMS/BIN"
mkdir -p "$inst/stubs"
for name in FnStage FnPlace FnFinish NstPlan; do
    ln -sf "$build/tests/nst_recordingstub" "$bin/$name"
done
echo "1 0" >"$inst/stubs/FnPlace.exits"
echo "1 0" >"$inst/stubs/FnFinish.exits"
echo "1 0" >"$inst/stubs/NstPlan.exits"

walls=()
for ((i = 0; i < runs; i++)); do
    rm -f "$inst/stubs/times.log" "$inst/stubs/calls.log"
    /usr/bin/time -f "%e" -o "$work/wall" "$build/bin/nestrun" JOB1.mrp >"$work/out" 2>"$work/err" ||
        { cat "$work/out" "$work/err"; exit 1; }
    walls+=("$(cat "$work/wall")")
    # Consecutive programs: the next one's start less this one's end, in milliseconds.
    awk 'NR > 1 { printf "%s->%s %.1f\n", prev, $1, ($2 - end) * 1000 } { prev = $1; end = $3 }' \
        "$inst/stubs/times.log" >>"$work/gaps"
done
echo "== the sample job, $runs runs, programs that end at once"
for pair in FnStage-\>FnPlace FnPlace-\>FnFinish FnFinish-\>NstPlan; do
    values=$(awk -v p="$pair" '$1 == p { print $2 }' "$work/gaps")
    echo "$pair gap median $(echo "$values" | median) ms, max $(echo "$values" | sort -n | tail -1) ms"
done
echo "all gaps: median $(awk '{print $2}' "$work/gaps" | median) ms, max $(awk '{print $2}' "$work/gaps" | sort -n | tail -1) ms"
echo "nestrun wall time median: $(printf '%s\n' "${walls[@]}" | median) s (runs: ${walls[*]})"
