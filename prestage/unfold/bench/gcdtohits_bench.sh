#!/usr/bin/env bash
# The timed runs of GcdToHits: usage
# "prestage/unfold/bench/gcdtohits_bench.sh BUILD [RUNS] [PARTS] [CPU]" with a release build folder
# (cmake -S . -B release -G Ninja -DNST_PROFILE=release; targets GcdToHits NcUnfold nstsample). A
# sample installation is made with PARTS (default 600) copies of one generated part program of
# 2,000 lines (grids of holes, nibbling, two-hit slots and plain hits) and their tool files, and
# NSTSRLST.DAT listing each as a punch entry. GcdToHits converts the list RUNS times (default 5);
# NcUnfold converts a program of the same groups of 20,000 lines, and one of one G50 line (its
# start), ten times in each of RUNS runs. Every run is pinned to core CPU (default 3) with taskset.
# Printed: the load average before and after, the median wall time and CPU time (user + system,
# from the kernel's accounting of the process) of each, every run, and the program lines per
# second of both.
set -euo pipefail
build="$(cd "${1:?usage: gcdtohits_bench.sh BUILD [RUNS] [PARTS] [CPU]}" && pwd)"
runs="${2:-5}"
parts="${3:-600}"
cpu_core="${4:-3}"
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
# lines; G50 as the last line.
generate() { # lines
awk -v total="$1" 'BEGIN {
    n = 0
    line(sprintf("(HITS  %d LINES OF HITS, GRIDS, SLOTS AND NIBBLING)", total))
    line("G92 X3000. Y1500.")
    g = 0
    while (n < total - 1 - 20) {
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
    while (n < total - 1) line(sprintf("X%d. Y%d. T103", 10 + n % 50, 1400))
    line("G50")
}
function line(text) { print text; n++ }'
}
generate 2000 >"$inp/HITS.GCD"
cp "$inp/PLATE-A.GMT" "$inp/HITS.GMT"
# NcUnfold converts one program per start: the same groups, 20,000 lines, give its speed per line.
generate 20000 >"$inp/BIG.GCD"
cp "$inp/PLATE-A.GMT" "$inp/BIG.GMT"
big=$(wc -l <"$inp/BIG.GCD")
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

printf 'G50\n' >"$inp/EMPTY.GCD"
cp "$inp/PLATE-A.GMT" "$inp/EMPTY.GMT"

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }

time_of() { # program, expected exit, starts per run, args...
    local program="$1" expected="$2" starts="$3"
    shift 3
    walls=() cpus=()
    for ((i = 0; i < runs; i++)); do
        code=0
        # Several starts in one timed run (NcUnfold converts one program per start): the CPU
        # time of the shell's children is counted with it.
        (cd "$bin" && /usr/bin/time -f '%e %U %S' -o "$work/time" taskset -c "$cpu_core" \
            bash -c 'n=$1; shift; for ((k = 0; k < n; k++)); do "$@" || exit; done' \
            - "$starts" "./$program" "$@" >"$work/out" 2>"$work/err") || code=$?
        if [ "$code" != "$expected" ]; then
            echo "$program failed ($code):"
            cat "$work/err"
            exit 1
        fi
        walls+=("$(awk 'END { printf "%.3f", $1 }' "$work/time")")
        cpus+=("$(awk 'END { printf "%.3f", $2 + $3 }' "$work/time")")
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    cpu=$(printf '%s\n' "${cpus[@]}" | median)
}

echo "== load average before: $(loadavg); pinned to core $cpu_core"
time_of GcdToHits 1 1
echo "== GcdToHits: $parts parts of $lines lines, wall $wall s, CPU (user + sys) $cpu s," \
    "$(awk -v l="$((parts * lines))" -v t="$wall" 'BEGIN { printf "%d", l / t }') lines/s of wall," \
    "$(awk -v l="$((parts * lines))" -v t="$cpu" 'BEGIN { printf "%d", l / t }') lines/s of CPU"
echo "   wall runs: ${walls[*]}"
echo "   CPU runs: ${cpus[*]}"
starts=10
time_of NcUnfold 0 "$starts" 'C:\KTV9R\INP\EMPTY.GCD' 'C:\KTV9R\INP\EMPTY.GMT' 'C:\KTV9R\INP\EMPTY.SRC'
start_cpu=$cpu
echo "== NcUnfold: $starts starts on 1 line (the start), wall $wall s, CPU $cpu s"
echo "   wall runs: ${walls[*]}"
echo "   CPU runs: ${cpus[*]}"
time_of NcUnfold 0 "$starts" 'C:\KTV9R\INP\BIG.GCD' 'C:\KTV9R\INP\BIG.GMT' 'C:\KTV9R\INP\BIG.SRC'
echo "== NcUnfold: $starts starts on $big lines, wall $wall s, CPU $cpu s," \
    "$(awk -v l="$((starts * big))" -v t="$cpu" 'BEGIN { printf "%d", l / t }') lines/s of CPU," \
    "$(awk -v l="$((starts * big))" -v t="$cpu" -v s="$start_cpu" \
        'BEGIN { if (t > s) printf "%d", l / (t - s); else printf "-" }') lines/s without the start"
echo "   wall runs: ${walls[*]}"
echo "   CPU runs: ${cpus[*]}"
echo "== load average after: $(loadavg)"
