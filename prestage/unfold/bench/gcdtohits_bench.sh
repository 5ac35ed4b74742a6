#!/usr/bin/env bash
# The timed runs of GcdToHits: usage "prestage/unfold/bench/gcdtohits_bench.sh BUILD [RUNS] [PARTS]"
# with a release build folder (cmake -S . -B release -G Ninja -DNST_PROFILE=release; targets
# GcdToHits NcUnfold nstsample). A sample installation is made with PARTS (default 600) copies of
# one generated part program of 2,000 lines (grids of holes, nibbling, two-hit slots and plain
# hits) and their tool files, and NSTSRLST.DAT listing each as a punch entry. GcdToHits converts
# the list RUNS times (default 5); NcUnfold converts the one program RUNS times. Printed: the
# median wall and CPU time (perf's task-clock) of each, and the program lines per second of both.
set -euo pipefail
build="$(cd "${1:?usage: gcdtohits_bench.sh BUILD [RUNS] [PARTS]}" && pwd)"
runs="${2:-5}"
parts="${3:-600}"
work="$(mktemp -d /tmp/hitsbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

inst="$work/inst"
"$build/bin/nstsample" "$inst" >/dev/null
export NST_INSTALL="$inst"
inp="$inst/C/KTV9R/INP"
bin="$inst/C/KTV9R/FMS/BIN"
temp="$inst/C/KTV9R/FMS/TEMP"
data="$inst/C/KTV9R/FMS/DATA"
ln -sf "$build/bin/GcdToHits" "$bin/GcdToHits"
ln -sf "$build/bin/NcUnfold" "$bin/NcUnfold"
: >"$data/TOOLASIN.DAT"

# Groups of 20 lines over the sheet with the tools of PLATE-A (its tool file serves): four hits,
# a line of holes on a hit, a grid, two slot hits of T111 4 mm apart, four G66 sides, two G69
# lines; G50 as line 2,000.
awk 'BEGIN {
    n = 0
    line("(HITS  2000 LINES OF HITS, GRIDS, SLOTS AND NIBBLING)")
    line("G92 X3000. Y1500.")
    g = 0
    while (n < 1999 - 20) {
        x = 100 + (g % 20) * 140; y = 100 + int(g / 20) % 10 * 130; g++
        line(sprintf("G90 X%d. Y%d. T105", x, y))
        line(sprintf("X%d. Y%d.", x + 100, y))
        line(sprintf("X%d. Y%d.", x + 100, y + 100))
        line(sprintf("X%d. Y%d.", x, y + 100))
        line(sprintf("X%d. Y%d. T103", x + 20, y + 20))
        line("G28 I10. J0 K6")
        line(sprintf("X%d. Y%d.", x + 50, y + 50))
        line("G36 I6. P4 J6. K3")
        line(sprintf("X%d. Y%d.", x + 20, y + 70))
        line("G36 I6. P1 J6. K1")
        line(sprintf("X%d. Y%d. T111", x + 50, y + 80))
        line(sprintf("X%d. Y%d.", x + 54, y + 80))
        line(sprintf("G70 X%d. Y%d.", x - 10, y - 10))
        line("G66 I120. J90. P30. Q5. T211")
        line("G66 I120. J0 P30. Q5. T210")
        line("G66 I120. J270. P30. Q5. T211")
        line("G66 I120. J180. P30. Q5. T210")
        line(sprintf("G70 X%d. Y%d.", x + 30, y + 60))
        line("G69 I40. J0 P5. Q4. T103")
        line("G69 I-40. J30. P5. Q4.")
    }
    while (n < 1999) line(sprintf("X%d. Y%d. T103", 10 + n % 50, 1400))
    line("G50")
}
function line(text) { print text; n++ }' >"$inp/HITS.GCD"
cp "$inp/PLATE-A.GMT" "$inp/HITS.GMT"
lines=$(wc -l <"$inp/HITS.GCD")

# The copies (hard links: the converter only reads them) and the list, in one pass each.
python3 - "$inp" "$temp/NSTSRLST.DAT" "$parts" <<'PY'
import os, sys
inp, listPath, parts = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(listPath, 'wb') as out:
    for i in range(1, parts + 1):
        name = 'H%04d' % i
        for ext in ('GCD', 'GMT'):
            os.link(os.path.join(inp, 'HITS.' + ext), os.path.join(inp, name + '.' + ext))
        # The entry: the path without extension, kind 'P' at byte 311, rotation index -1 at 356.
        r = bytearray(372)
        p = ('C:\\KTV9R\\INP\\' + name).encode()
        r[0:len(p)] = p
        r[311] = ord('P')
        r[356] = 0xff
        out.write(r)
PY

time_of() { # program, expected exit, args...
    local program="$1" expected="$2"
    shift 2
    walls=() cpus=()
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        code=0
        (cd "$bin" && perf stat -x, -e task-clock -o "$work/perf" "./$program" "$@" \
            >"$work/out" 2>"$work/err") || code=$?
        end=$EPOCHREALTIME
        if [ "$code" != "$expected" ]; then
            echo "$program failed ($code):"
            cat "$work/err"
            exit 1
        fi
        walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')")
        cpus+=("$(awk -F, '/task-clock/ { printf "%.4f", $1 / 1000 }' "$work/perf")")
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    cpu=$(printf '%s\n' "${cpus[@]}" | median)
}

time_of GcdToHits 1
echo "== GcdToHits: $parts parts of $lines lines, wall $wall s, CPU $cpu s," \
    "$(awk -v l="$((parts * lines))" -v t="$wall" 'BEGIN { printf "%d", l / t }') lines/s of wall," \
    "$(awk -v l="$((parts * lines))" -v t="$cpu" 'BEGIN { printf "%d", l / t }') lines/s of CPU"
echo "   wall runs: ${walls[*]}"
echo "   CPU runs: ${cpus[*]}"
time_of NcUnfold 0 'C:\KTV9R\INP\HITS.GCD' 'C:\KTV9R\INP\HITS.GMT' 'C:\KTV9R\INP\HITS.SRC'
echo "== NcUnfold: 1 part of $lines lines, wall $wall s, CPU $cpu s," \
    "$(awk -v l="$lines" -v t="$cpu" 'BEGIN { printf "%d", l / t }') lines/s of CPU"
echo "   wall runs: ${walls[*]}"
echo "   CPU runs: ${cpus[*]}"
