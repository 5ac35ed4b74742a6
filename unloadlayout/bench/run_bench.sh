#!/usr/bin/env bash
# The timed batch run of the unloading layout editor: usage
# "unloadlayout/bench/run_bench.sh BUILD [RUNS] [CPU] [PARTS] [HITS]" with a release build folder
# (cmake -S . -B build-release -G Ninja -DNST_PROFILE=release; targets nstsample TrayRizero
# trayrizerobench). A sample installation with the unloading job gets PARTS part programs
# (default 30), each a plate cut free by about HITS hits (default 2,000), in its parts list and
# layout; "TrayRizero 1 0 1 C:\KTV9R\PERM\M1.KZP /a" runs RUNS times (default 7) from FMS_BIN on
# one core (CPU, default 2). Printed: the exit code, the medians of the wall and CPU time and of
# the peak memory; then the per-part times of the build's steps (one run).
set -euo pipefail
build="$(cd "${1:?usage: run_bench.sh BUILD [RUNS] [CPU] [PARTS] [HITS]}" && pwd)"
runs="${2:-7}"
cpu="${3:-2}"
parts="${4:-30}"
hits="${5:-2000}"
work="$(mktemp -d /tmp/trbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

"$build/bin/nstsample" --unloading "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
export QT_QPA_PLATFORM=offscreen
bin="$work/inst/C/KTV9R/FMS/BIN"
(cd "$bin" && "$build/tests/trayrizerobench" write "$parts" "$hits")

walls=() cpus=() peaks=()
for ((i = 0; i < runs; i++)); do
    set +e
    (cd "$bin" && taskset -c "$cpu" /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
        ./TrayRizero 1 0 1 'C:\KTV9R\PERM\M1.KZP' /a 2>"$work/err")
    code=$?
    set -e
    read -r wall user sys peak < <(tail -n 1 "$work/time")
    walls+=("$wall")
    cpus+=("$(echo "$user + $sys" | bc)")
    peaks+=("$peak")
done
echo "== TrayRizero /a: $parts parts of about $hits hits (exit code $code)"
echo "layout lines written: $(head -n 1 "$work/inst/C/KTV9R/FMS/DATA/RVANE_LAYOUT.DAT" | tr -d ' \r')"
echo "wall seconds median: $(printf '%s\n' "${walls[@]}" | median) (runs: ${walls[*]})"
echo "CPU seconds median: $(printf '%s\n' "${cpus[@]}" | median)"
echo "peak memory median: $(printf '%s\n' "${peaks[@]}" | median) KB"
if [[ -s "$work/err" ]]; then
    echo "messages:"
    cat "$work/err"
fi
echo "== per part (seconds)"
(cd "$bin" && taskset -c "$cpu" "$build/tests/trayrizerobench" parts)
