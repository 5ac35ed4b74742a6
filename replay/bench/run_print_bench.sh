#!/usr/bin/env bash
# The timed print of a nested sheet: usage "replay/bench/run_print_bench.sh BUILD [RUNS] [CPU]"
# with a release build folder (cmake -S . -B release -G Ninja -DNST_PROFILE=release; targets
# nstsample NcReplay). A sample installation gets the pattern C:\KTV9R\INP\P600 (PLATE-A's
# program and machine/tool file) with a part-location file of 600 parts, their programs taken in
# turn from the five sample parts, and a text list; one batch run ("/a") writes the parts'
# geometry, then NcReplay prints the sheet ("/p", offscreen) RUNS times (default 5) in a process
# pinned to one core (CPU, default 2). Printed: the pages and the medians of the wall time, the
# CPU time and the peak resident memory of the print runs.
set -euo pipefail
build="$(cd "${1:?usage: run_print_bench.sh BUILD [RUNS] [CPU]}" && pwd)"
runs="${2:-5}"
cpu="${3:-2}"
work="$(mktemp -d /tmp/printbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

"$build/bin/nstsample" "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
export QT_QPA_PLATFORM=offscreen
inp="$work/inst/C/KTV9R/INP"
bin="$work/inst/C/KTV9R/FMS/BIN"
temp="$work/inst/C/KTV9R/FMS/TEMP"
cp "$inp/PLATE-A.GCD" "$inp/P600.GCD"
cp "$inp/PLATE-A.GMT" "$inp/P600.GMT"

# 600 parts in 30 rows of 20 on a 6000 x 3000 sheet; each part line names one of the sample parts.
awk 'BEGIN {
    split("PLATE-A LINK-E PANEL-B COVER-F FLANGE-C", part, " ")
    printf "1.00\r\n1;6000.0;3000.0;SPCC;1.6\r\n600\r\n"
    for (k = 1; k <= 600; ++k)
        printf "%d;%d;0;%s-%03d;C:\\KTV9R\\INP\\%s.GCD;200.0;120.0;1\r\n", k, k, part[(k - 1) % 5 + 1], k, part[(k - 1) % 5 + 1]
    printf "600\r\n"
    for (k = 1; k <= 600; ++k)
        printf "%d;%.1f;%.1f\r\n", k, 10 + 290 * ((k - 1) % 20), 10 + 95 * int((k - 1) / 20)
}' >"$inp/P600.loc"
printf '1.0\r\n1\r\nBENCHMARK SHEET\r\nPart,Customer,Due,Drawing,Finish,Note\r\n0\r\n' >"$inp/P600.txt"

(cd "$bin" && "$build/bin/NcReplay" 'C:\KTV9R\INP\P600' 0 0 /a 2>>"$work/err")
records="$(awk -F';' 'NR > 1204 && NF > 5 {++n} END {print n + 0}' "$inp/P600.loc")"

walls=() cpus=() peaks=()
for ((i = 0; i < runs; i++)); do
    rm -f "$temp/P600.pdf"
    (cd "$bin" && taskset -c "$cpu" /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
        "$build/bin/NcReplay" 'C:\KTV9R\INP\P600' 0 0 /p 2>>"$work/err")
    read -r wall user system peak <"$work/time"
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.2f", u + s}')")
    peaks+=("$peak")
done
pages="$(pdfinfo "$temp/P600.pdf" | awk '/^Pages:/ {print $2}')"
echo "== NcReplay /p on P600 (600 parts, $records picture records, $pages pages)"
echo "wall seconds median: $(printf '%s\n' "${walls[@]}" | median) (runs: ${walls[*]})"
echo "CPU seconds median: $(printf '%s\n' "${cpus[@]}" | median) (runs: ${cpus[*]})"
echo "peak memory median: $(printf '%s\n' "${peaks[@]}" | median) KB"
