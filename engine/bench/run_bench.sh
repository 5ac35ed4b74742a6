#!/usr/bin/env bash
# The timed runs of FnPlace: usage "engine/bench/run_bench.sh BUILD [RUNS]" with a release build
# folder (-DNST_PROFILE=release). For each job an installation is built (the sample's machine and
# configuration: 1 mm grid, 3 mm between parts), the job is written, and FnPlace runs RUNS times
# (default 5) without a display. Printed per job: the median wall time and peak memory, the
# Step_area_nest calls of each pattern, and every pattern (sheet, sheets cut, yield) as the
# validator reads it; the validator must find no fault. The ESICUP jobs are also checked against
# their exact polygons (nestcheck: overlaps, parts off the sheet, density over the sheet and over
# the used length), which must find no fault either. The exit status is 1 when a check failed.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS]}" && pwd)"
runs="${2:-5}"
src="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/fnbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

faults=0
run_job() { # name check-instance setup-command...
    local name="$1" check="$2"; shift 2
    local inst="$work/$name"
    "$build/bin/nstsample" "$inst" >/dev/null
    export NST_INSTALL="$inst"
    local bin="$inst/C/KTV9R/FMS/BIN"
    ln -sf "$build/bin/nestvalidate" "$bin/nestvalidate"
    (cd "$bin" && "$@")
    local times=() mems=() cpus=()
    for ((i = 0; i < runs; i++)); do
        (cd "$bin" && QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%e %M %U %S" -o "$work/time" \
            ./FnPlace >"$work/out" 2>"$work/err") || true
        read -r t m u k < <(tail -n 1 "$work/time")
        times+=("$t"); mems+=("$m"); cpus+=("$(awk -v u="$u" -v k="$k" 'BEGIN { printf "%.2f", u + k }')")
    done
    local code=0
    (cd "$bin" && ./nestvalidate >"$work/patterns") || code=$?
    echo "== $name"
    echo "wall time median: $(printf '%s\n' "${times[@]}" | median) s (runs: ${times[*]})"
    echo "CPU time (user + system) median: $(printf '%s\n' "${cpus[@]}" | median) s"
    echo "peak memory median: $(( $(printf '%s\n' "${mems[@]}" | median) / 1024 )) MB"
    echo "Step_area_nest calls per pattern: $(grep -o '[0-9]* Step_area_nest' "$work/out" | cut -d' ' -f1 | tr '\n' ' ')"
    cat "$work/patterns"
    [ "$code" = 0 ] || { echo "VALIDATOR FAULTS:"; cat "$work/err"; faults=1; }
    if [ -n "$check" ]; then
        code=0
        (cd "$bin" && "$build/bin/nestcheck" "$check" >"$work/check") || code=$?
        cat "$work/check"
        [ "$code" = 0 ] || { echo "NESTCHECK FAULTS"; faults=1; }
    fi
    unset NST_INSTALL
}

run_job sample "" ./CoreStage 000
run_job grid50x20 "" "$build/tests/gridjob"
for instance in albano dagli jakobs1 mao shapes0 shirts; do
    json="$src/esicup/$instance.json"
    run_job "$instance" "$json" "$build/bin/esicup2job" "$json"
done
exit "$faults"
