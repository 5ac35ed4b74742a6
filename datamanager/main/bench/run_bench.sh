#!/usr/bin/env bash
# The timed runs of the data manager's listing: usage "datamanager/main/bench/run_bench.sh BUILD
# [RUNS] [COUNT]" with a release build folder (cmake -S . -B release-x -G Ninja
# -DNST_PROFILE=release -DNST_BUILD_TESTS=ON; targets NstPlan nstsample nstplanbench). A sample
# installation gets COUNT patterns (default 2048) in its output folder, dated backwards; then
# (1) the listing and date sort as the data manager runs them at start, in-process, RUNS times
# (default 9): median and slowest; (2) "&Save Schedule" of a schedule of 999 patterns with 50
# nested parts each, in-process, RUNS times: median and slowest; (3) the whole program without a
# display, a plain start that lists, logs every row and ends: median wall time of RUNS starts;
# (4) the production schedule of a schedule of 200 patterns with 30 parts each, in-process, RUNS
# times, and PagePrint on it (the PDF), RUNS times: medians and their sum. Targets also PagePrint.
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [COUNT]}" && pwd)"
runs="${2:-9}"
count="${3:-2048}"
work="$(mktemp -d /tmp/nstplanbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$build/bin/nstsample" "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
export TZ=UTC
export QT_QPA_PLATFORM=offscreen
"$build/tests/nstplanbench" write "$count"
"$build/tests/nstplanbench" list "$runs"
# The schedule order: 999 patterns of 50 nested parts each, saved in the reversed order.
"$build/tests/nstplanbench" writeorder 999
"$build/tests/nstplanbench" order "$runs"

bin="$work/inst/C/KTV9R/FMS/BIN"
times=()
for ((i = 0; i < runs; i++)); do
    rm -f "$work/inst/C/KTV9R/FMS/TEMP/run.log"
    # A plain start ends as "&Exit", with 1.
    (cd "$bin" && /usr/bin/time -f "%e" -o "$work/time" ./NstPlan >/dev/null 2>&1) || true
    times+=("$(tail -1 "$work/time")")
done
rows=$(grep -c $'\t' "$work/inst/C/KTV9R/FMS/TEMP/run.log" || true)
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
echo "NstPlan without a display: $rows rows logged, median ${median} s wall ($runs runs)"

# The schedule report and its PDF.
"$build/tests/nstplanbench" writereport 200
"$build/tests/nstplanbench" report "$runs" | tee "$work/report"
temp="$work/inst/C/KTV9R/FMS/TEMP"
pages=$(grep -c $'\f' "$temp/nstprint.txt" || true)
times=()
for ((i = 0; i < runs; i++)); do
    rm -f "$temp/nstprint.pdf"
    (cd "$bin" && /usr/bin/time -f "%e" -o "$work/time" "$build/bin/PagePrint" 'C:\KTV9R\FMS\TEMP\nstprint.txt' >/dev/null 2>&1)
    times+=("$(tail -1 "$work/time")")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}')
report=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$work/report")
echo "PagePrint of the report ($pages form feeds): median ${median} s wall ($runs runs)"
awk -v r="$report" -v p="$median" 'BEGIN {printf "report and PDF: %.2f s\n", r / 1000 + p}'
