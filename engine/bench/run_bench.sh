#!/usr/bin/env bash
# The timed runs of FnPlace: usage "engine/bench/run_bench.sh BUILD [RUNS]" with a release build
# folder (-DNST_PROFILE=release). For each job an installation is built (the sample's machine and
# configuration: 1 mm grid, 3 mm between parts), the job is written, and FnPlace runs RUNS times
# (default 5) without a display. Printed per job: the median wall time and peak memory, the
# Step_area_nest calls of each pattern, and every pattern (sheet, sheets cut, yield) as the
# validator reads it; the validator must find no fault.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS]}" && pwd)"
runs="${2:-5}"
src="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/fnbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

run_job() { # name setup-command...
    local name="$1"; shift
    local inst="$work/$name"
    "$build/bin/nstsample" "$inst" >/dev/null
    export NST_INSTALL="$inst"
    local bin="$inst/C/KTV9R/FMS/BIN"
    ln -sf "$build/bin/nestvalidate" "$bin/nestvalidate"
    (cd "$bin" && "$@")
    local times=() mems=()
    for ((i = 0; i < runs; i++)); do
        (cd "$bin" && QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%e %M" -o "$work/time" \
            ./FnPlace >"$work/out" 2>"$work/err") || true
        read -r t m < <(tail -n 1 "$work/time")
        times+=("$t"); mems+=("$m")
    done
    local code=0
    (cd "$bin" && ./nestvalidate >"$work/patterns") || code=$?
    echo "== $name"
    echo "wall time median: $(printf '%s\n' "${times[@]}" | median) s (runs: ${times[*]})"
    echo "peak memory median: $(( $(printf '%s\n' "${mems[@]}" | median) / 1024 )) MB"
    echo "Step_area_nest calls per pattern: $(grep -o '[0-9]* Step_area_nest' "$work/out" | cut -d' ' -f1 | tr '\n' ' ')"
    cat "$work/patterns"
    [ "$code" = 0 ] || { echo "VALIDATOR FAULTS:"; cat "$work/err"; }
    unset NST_INSTALL
}

run_job sample ./CoreStage 000
run_job grid50x20 "$build/tests/gridjob"
for instance in albano dagli jakobs1 mao shapes0 shirts; do
    run_job "$instance" "$build/bin/esicup2job" "$src/esicup/$instance.json"
done
