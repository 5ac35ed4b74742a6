#!/usr/bin/env bash
# The timed runs of FnPlace: usage "engine/bench/run_bench.sh BUILD [RUNS] [--sheet]" with a
# release build folder (-DNST_PROFILE=release). For each job an installation is built (the
# sample's machine and configuration: 1 mm grid, 3 mm between parts, a 30 mm clamp dead zone), the
# job is written, and FnPlace runs RUNS times (default 5) without a display. The ESICUP jobs run in
# the strip-packing set-up of the published figures (no spacing, no clamp dead zone), or with the
# sample's settings given --sheet. Printed per job: the median wall time and peak memory, the
# Step_area_nest calls of each pattern, and every pattern (sheet, sheets cut, yield) as the
# validator reads it; the validator must find no fault. The ESICUP jobs are also checked against
# their exact polygons (nestcheck: overlaps, parts off the sheet, density over the sheet and over
# the used length), which must find no fault either. The exit status is 1 when a check failed.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [--sheet]}" && pwd)"
runs=5
strip=--strip
for arg in "${@:2}"; do
    case "$arg" in
    --sheet) strip= ;;
    *) runs="$arg" ;;
    esac
done
src="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/fnbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

faults=0
summary=()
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
            ./FnPlace --verbose >"$work/out" 2>"$work/err") || true
        read -r t m u k < <(tail -n 1 "$work/time")
        times+=("$t"); mems+=("$m"); cpus+=("$(awk -v u="$u" -v k="$k" 'BEGIN { printf "%.2f", u + k }')")
    done
    local code=0
    (cd "$bin" && ./nestvalidate >"$work/patterns") || code=$?
    local wall cpu mem
    wall="$(printf '%s\n' "${times[@]}" | median)"
    cpu="$(printf '%s\n' "${cpus[@]}" | median)"
    mem="$(( $(printf '%s\n' "${mems[@]}" | median) / 1024 ))"
    echo "== $name"
    echo "wall time median: $wall s (runs: ${times[*]})"
    echo "CPU time (user + system) median: $cpu s"
    echo "peak memory median: $mem MB"
    echo "Step_area_nest calls per pattern: $(grep -o '[0-9]* Step_area_nest' "$work/out" | cut -d' ' -f1 | tr '\n' ' ')"
    cat "$work/patterns"
    [ "$code" = 0 ] || { echo "VALIDATOR FAULTS:"; cat "$work/err"; faults=1; }
    if [ -n "$check" ]; then
        code=0
        (cd "$bin" && "$build/bin/nestcheck" "$check" >"$work/check") || code=$?
        cat "$work/check"
        [ "$code" = 0 ] || { echo "NESTCHECK FAULTS"; faults=1; }
        local used cover fill
        used="$(sed -n 's/.*density over the used length \([0-9.]*\) %.*/\1/p' "$work/check" | head -n 1)"
        cover="$(sed -n 's/.*blocks cover \([0-9.]*\) %.*/\1/p' "$work/check" | head -n 1)"
        fill="$(sed -n 's/.*the parts fill \([0-9.]*\) %.*/\1/p' "$work/check" | head -n 1)"
        summary+=("$(printf '%-8s %8s %% %6s s %6s s %4s MB   blocks cover %6s %%, filled %6s %%' \
            "$name" "${used:-?}" "$cpu" "$wall" "$mem" "${cover:-?}" "${fill:-?}")")
    fi
    unset NST_INSTALL
}

# CoreStage alone on a staged job of part programs: RUNS timed runs, the median wall and CPU time.
time_corestage() { # name setup-command...
    local name="$1"; shift
    local inst="$work/corestage-$name"
    "$build/bin/nstsample" "$inst" >/dev/null
    export NST_INSTALL="$inst"
    local bin="$inst/C/KTV9R/FMS/BIN"
    (cd "$bin" && "$@")
    local times=() cpus=()
    for ((i = 0; i < runs; i++)); do
        (cd "$bin" && /usr/bin/time -f "%e %U %S" -o "$work/time" ./CoreStage 000 >/dev/null 2>&1)
        read -r t u k < <(tail -n 1 "$work/time")
        times+=("$t"); cpus+=("$(awk -v u="$u" -v k="$k" 'BEGIN { printf "%.2f", u + k }')")
    done
    echo "== CoreStage on $name: wall median $(printf '%s\n' "${times[@]}" | median) s, CPU median $(printf '%s\n' "${cpus[@]}" | median) s (runs: ${times[*]})"
    unset NST_INSTALL
}

run_job sample "" ./CoreStage 000
run_job grid50x20 "" "$build/tests/gridjob"
run_job gridprograms "" bash -c "'$build/tests/gridjob' --programs && ./CoreStage 000"
time_corestage sample true
time_corestage gridprograms "$build/tests/gridjob" --programs
for instance in albano dagli jakobs1 mao shapes0 shirts; do
    json="$src/esicup/$instance.json"
    run_job "$instance" "$json" "$build/bin/esicup2job" "$json" $strip
done
echo "== ESICUP ${strip:+(strip set-up) }medians: density over the used length, CPU, wall, memory;" \
    "the blocks' cover of the used length and the parts' share of the blocks"
printf '%s\n' "${summary[@]}"
printf '%s\n' "${summary[@]}" | awk '{ s += $2; n++ } END { if (n) printf "mean     %8.2f %%\n", s / n }'
exit "$faults"
