#!/usr/bin/env bash
# The timed runs of HitOrder: usage "postpro/hitorder/bench/run_bench.sh BUILD [RUNS] [CPU]" with
# a release build folder (cmake -S . -B release-x -G Ninja -DNST_PROFILE=release; targets
# HitOrder nstsample hitorderjob). Each job gets a sample installation and its step file; HitOrder
# runs RUNS times (default 5) on one core (CPU, default 2) as ZonePost starts it, from the program
# folder. Printed per job: the median wall and CPU time, the lines and points sorted, the time per
# 10,000 points, and the travel of each tool's output against a reference tour (hitorderjob
# travel). Jobs: a step file without lines (the cost of a start), the 100 x 100 perforation grid, 30,000 random hits, and the same hits listed bottom
# up, with the tool sectioned (the sort direction file says 'S'), the same three with horizontal
# bands of a fixed parting width of 20 mm, and 300 parts of 12 tools.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [CPU]}" && pwd)"
runs="${2:-5}"
cpu="${3:-2}"
work="$(mktemp -d /tmp/hobench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

run_job() { # name job hvs sortflags [parting width in thousandths]
    local name="$1" job="$2" hvs="$3" flags="$4" width="${5:-0}"
    local inst="$work/$name"
    "$build/bin/nstsample" "$inst" >/dev/null
    export NST_INSTALL="$inst"
    local bin="$inst/C/KTV9R/FMS/BIN"
    local temp="$inst/C/KTV9R/FMS/TEMP"
    # Byte 97 of NSTSETUP.DAT: the path sort flags.
    printf "\\x$(printf %02x "$flags")" | dd of="$inst/C/KTV9R/FMS/DATA/NSTSETUP.DAT" bs=1 seek=97 \
        conv=notrunc status=none
    # The int32 at 244: the fixed parting width.
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((width & 255)) $((width >> 8 & 255)) \
        $((width >> 16 & 255)) $((width >> 24 & 255)))" |
        dd of="$inst/C/KTV9R/FMS/DATA/NSTSETUP.DAT" bs=1 seek=244 conv=notrunc status=none
    "$build/tests/hitorderjob" write "$job" "$hvs"
    local times=() cpus=()
    for ((i = 0; i < runs; i++)); do
        local code=0
        (cd "$bin" && taskset -c "$cpu" /usr/bin/time -f "%e %U %S" -o "$work/time" \
            ./HitOrder 'C:\KTV9R\FMS\TEMP\BENCH.SRC' 'C:\KTV9R\FMS\TEMP\BENCHOUT.SRC' \
            'C:\KTV9R\OUT\BENCH.GMT' 20 >"$work/out" 2>"$work/err") || code=$?
        # HitOrder ends with 1 after a complete run.
        if [ "$code" != 1 ]; then
            echo "HitOrder failed ($code):"
            cat "$work/err"
            exit 1
        fi
        read -r t u k < <(tail -n 1 "$work/time")
        times+=("$t")
        cpus+=("$(awk -v u="$u" -v k="$k" 'BEGIN { printf "%.3f", u + k }')")
    done
    local lines points cpuMedian
    lines=$(od -An -tu2 -j2 -N2 "$temp/BENCH.SRC" | tr -d ' ')
    points=$("$build/tests/hitorderjob" points "$temp/BENCH.SRC")
    cpuMedian=$(printf '%s\n' "${cpus[@]}" | median)
    echo "== $name"
    echo "lines $lines, points sorted $points"
    echo "wall time median: $(printf '%s\n' "${times[@]}" | median) s (runs: ${times[*]})"
    echo "CPU time median: $cpuMedian s (runs: ${cpus[*]})"
    [ "$points" -gt 0 ] && echo "CPU time per 10,000 points: $(awk -v c="$cpuMedian" -v p="$points" \
        'BEGIN { printf "%.4f", c * 10000 / p }') s"
    "$build/tests/hitorderjob" travel "$temp/BENCH.SRC" "$temp/BENCHOUT.SRC" |
        if [ "$job" = parts ]; then cat; else tail -n 1; fi
    unset NST_INSTALL
}

run_job empty empty S 0
run_job grid grid S 0
run_job random random S 0
run_job sorted sorted S 0
run_job grid-bands grid H 6 20000
run_job random-bands random H 6 20000
run_job sorted-bands sorted H 6 20000
run_job parts parts S 0
