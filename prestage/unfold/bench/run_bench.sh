#!/usr/bin/env bash
# The timed runs of NcUnfold and BeamUnfold: usage "prestage/unfold/bench/run_bench.sh BUILD [RUNS]
# [CPU]" with a release build folder (cmake -S . -B release -G Ninja -DNST_PROFILE=release; targets
# NcUnfold BeamUnfold nstsample). A sample installation is made; NcUnfold converts each program RUNS times (default 7)
# on one core (CPU, default 2), from the program folder, as the launcher starts it. Printed per
# program: its lines, the median CPU time (perf's task-clock of the process: on a shared machine
# the wall time mostly measures the other processes), the median wall time, the lines per second
# of the CPU median, and the runs.
# Programs: EMPTY (one G50 line: the cost of a start), BENCH (5,000 generated lines: hits, lines
# and grids of holes, G66 and G69 nibbling and one macro replayed 20 times) and the six sample
# part programs through NcUnfold; LEMPTY and LBENCH (5,000 generated lines of contours, shapes,
# hole circles and marks) through BeamUnfold, which converts the part of its list NSTSRLST.DAT.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [CPU]}" && pwd)"
runs="${2:-7}"
cpu="${3:-2}"
work="$(mktemp -d /tmp/unfoldbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

inst="$work/inst"
"$build/bin/nstsample" "$inst" >/dev/null
export NST_INSTALL="$inst"
inp="$inst/C/KTV9R/INP"
bin="$inst/C/KTV9R/FMS/BIN"

# The generated program: a macro of five incremental hits that ends where it starts, then groups
# of 20 lines over the sheet (hits of two tools, a line of holes on a hit, a grid, a contour of
# four G66 sides, two G69 lines), a W1 call every 250 lines, and G50 as line 5,000. The tools are
# those of PLATE-A, so its tool file serves.
awk 'BEGIN {
    n = 0
    line("(BENCH  5000 LINES OF HITS, HOLE PATTERNS, NIBBLING AND ONE MACRO)")
    line("G92 X3000. Y1500.")
    line("U1"); line("G91 X2. T103"); line("Y2."); line("X-2."); line("Y-2."); line("G90 V1")
    g = 0
    while (n < 4999 - 20) {
        x = 100 + (g % 20) * 140; y = 100 + int(g / 20) % 10 * 130; g++
        line(sprintf("G90 X%d. Y%d. T105", x, y))
        line(sprintf("X%d. Y%d.", x + 100, y))
        line(sprintf("X%d. Y%d.", x + 100, y + 100))
        line(sprintf("X%d. Y%d.", x, y + 100))
        line(sprintf("X%d. Y%d. T103", x + 20, y + 20))
        line("G28 I10. J0 K6")
        line(sprintf("X%d.5 Y%d.", x + 20, y + 40))
        line("G28 I-7.5 J90. K3")
        line(sprintf("X%d. Y%d.", x + 50, y + 50))
        line("G36 I6. P4 J6. K3")
        line(sprintf("X%d. Y%d. T111", x + 50, y + 80))
        line(sprintf("X%d. Y%d.", x + 80, y + 80))
        line(sprintf("G70 X%d. Y%d.", x - 10, y - 10))
        line("G66 I120. J90. P30. Q5. T211")
        line("G66 I120. J0 P30. Q5. T210")
        line("G66 I120. J270. P30. Q5. T211")
        line("G66 I120. J180. P30. Q5. T210")
        line(sprintf("G70 X%d. Y%d.", x + 30, y + 60))
        line("G69 I40. J0 P5. Q4. T103")
        line("G69 I-40. J30. P5. Q4.")
        if (n % 250 < 20) line("W1")
    }
    while (n < 4999) line(sprintf("X%d. Y%d. T103", 10 + n % 50, 1400))
    line("G50")
}
function line(text) { print text; n++ }' >"$inp/BENCH.GCD"
cp "$inp/PLATE-A.GMT" "$inp/BENCH.GMT"
printf 'G50\n' >"$inp/EMPTY.GCD"
cp "$inp/PLATE-A.GMT" "$inp/EMPTY.GMT"

# The laser program: groups of 12 lines over the sheet, each a contour of lines and an arc between
# M103 and M104, two G111 rectangles (the second keeping the first's words), a hole circle, a mark
# and a comment line; G50 as line 5,000.
awk 'BEGIN {
    n = 0
    line("(LBENCH  5000 LINES OF CONTOURS, SHAPES AND MARKS)")
    line("G92 X3000. Y1500.")
    line("M100")
    g = 0
    while (n < 4998 - 12) {
        x = 100 + (g % 20) * 140; y = 100 + int(g / 20) % 10 * 130; g++
        line(sprintf("G00 X%d. Y%d.", x, y))
        line("M103 A1")
        line(sprintf("G01 X%d. Y%d. F6000.", x + 100, y))
        line(sprintf("G01 Y%d.", y + 80))
        line(sprintf("G03 X%d. Y%d. R50.", x, y + 80))
        line(sprintf("G01 Y%d.", y))
        line("M104")
        line(sprintf("G111 X%d. Y%d. I20. J10. K0 R2. M7 A2", x + 30, y + 30))
        line(sprintf("G111 X%d.", x + 60))
        line(sprintf("G126 X%d. Y%d. I8. J0. K6", x + 50, y + 60))
        line(sprintf("G81 X%d. Y%d. I1020300 P5. Q3.", x + 5, y + 5))
        line("(NEXT GROUP)")
    }
    while (n < 4998) line(sprintf("G01 X%d. Y1400.", 10 + n % 50))
    line("M101")
    line("G50")
}
function line(text) { print text; n++ }' >"$inp/LBENCH.GCD"
cp "$inp/PLATE-A.GMT" "$inp/LBENCH.GMT"
printf 'G50\n' >"$inp/LEMPTY.GCD"
cp "$inp/PLATE-A.GMT" "$inp/LEMPTY.GMT"
temp="$inst/C/KTV9R/FMS/TEMP"
# A list of one part: its path without extension in a 372-byte record.
list() { { printf 'C:\\KTV9R\\INP\\%s' "$1"; head -c $((372 - 13 - ${#1})) /dev/zero; } >"$temp/NSTSRLST.DAT"; }

for name in EMPTY BENCH PLATE-A PANEL-B BRACKET-L COVER-F FLANGE-C LINK-E LEMPTY LBENCH; do
    case "$name" in
    L*) program=BeamUnfold; list "$name"; args=() ;;
    *) program=NcUnfold
       args=("C:\\KTV9R\\INP\\$name.GCD" "C:\\KTV9R\\INP\\$name.GMT" "C:\\KTV9R\\INP\\$name.SRC") ;;
    esac
    lines=$(wc -l <"$inp/$name.GCD")
    times=() cpus=()
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        code=0
        (cd "$bin" && taskset -c "$cpu" perf stat -x, -e task-clock -o "$work/perf" \
            "./$program" "${args[@]}" >"$work/out" 2>"$work/err") || code=$?
        end=$EPOCHREALTIME
        # NcUnfold ends with 0 after a conversion, BeamUnfold with 1 when its list converted.
        if [ "$code" != "$([ "$program" = NcUnfold ] && echo 0 || echo 1)" ]; then
            echo "$program failed on $name ($code):"
            cat "$work/err"
            exit 1
        fi
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
        cpus+=("$(awk -F, '/task-clock/ { printf "%.4f", $1 / 1000 }' "$work/perf")")
    done
    c=$(printf '%s\n' "${cpus[@]}" | median)
    w=$(printf '%s\n' "${times[@]}" | median)
    echo "== $name: $lines lines, CPU $c s, wall $w s, $(awk -v l="$lines" -v t="$c" \
        'BEGIN { printf "%d", l / t }') lines/s of CPU"
    echo "   CPU runs: ${cpus[*]}"
    echo "   wall runs: ${times[*]}"
done
