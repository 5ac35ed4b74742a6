#!/usr/bin/env bash
# ncvalidate on the programs of a laser run whose PLATE-A holds thousands of holes:
#   systemtests/bench/run_ncvalidate_bench.sh BUILD [RUNS] [LIMIT] [CASE...]
# BUILD is a release build folder with the programs built (cmake -S . -B build-release -G Ninja
# -DNST_PROFILE=release, target programs). Per case a sample installation in the laser mode gets
# the case's lines before the contour of its PLATE-A (LASER/INP/PLATE-A.LCD, the cases of
# outside/corestage/bench/run_holes.sh: overlap-40000 by default), `nestrun JOB2.mrp` runs once
# (stopped after LIMIT seconds, default 900) and `ncvalidate` RUNS times (default 3, each stopped
# after LIMIT). Prints the load average before the case, nestrun's wall and CPU time (user and
# system of nestrun and every program it starts), then ncvalidate's wall times, their median, the
# median CPU time, the peak memory and its verdict.
set -euo pipefail

case "${1:-}" in
"" | -h | --help)
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
  ;;
esac
build=$(cd "$1" && pwd)
runs=${2:-3}
limit=${3:-900}
shift $(($# < 3 ? $# : 3))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(overlap-40000)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/ncvalidatebench.XXXXXX)
trap 'rm -rf "$work"' EXIT

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One timed command: "wall cpu peak-kB status" (the CPU time of the command and of everything it
# waited for; the peak of its largest process).
timed() {
  local start end status=0 user system kb
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S %M' -o "$work/time" timeout -s KILL "$limit" "$@" >"$work/out" \
    2>"$work/err" || status=$?
  end=$(date +%s.%N)
  read -r user system kb < <(tail -1 "$work/time" 2>/dev/null) || true
  awk -v a="$start" -v b="$end" -v u="${user:-0}" -v s="${system:-0}" -v k="${kb:-0}" \
    -v st="$status" 'BEGIN { printf "%.2f %.2f %s %s\n", b - a, u + s, k, st }'
}

for name in "${cases[@]}"; do
  # Through a file: the lines of the nested cases are too long for one argument.
  "$src/outside/corestage/bench/run_holes.sh" --lines "$name" >"$work/lines"
  inst="$work/$name"
  "$build/bin/nstsample" "$inst" >/dev/null
  export NST_INSTALL="$inst"
  cd "$inst/C/KTV9R/FMS/BIN"
  # The laser mode, as the workbench's mode change (and scripts/demo) leaves it.
  while IFS='=' read -r key value; do
    [ -n "$key" ] && ./nstsettings set "File Path" "$key" "$value"
  done < <(./nstsettings list --machine "File Path (Laser)")
  ./nstsettings set "System data" "Nesting mode" 2
  plate="$inst/C/KTV9R/LASER/INP/PLATE-A.LCD"
  awk -v lines="$work/lines" '/^\(CONTOUR/ { while ((getline l < lines) > 0) print l; close(lines) }
    { print }' "$plate" >"$work/plate"
  cp "$work/plate" "$plate"
  load=$(cut -d' ' -f1 /proc/loadavg)
  read -r wall cpu kb status < <(timed ./nestrun JOB2.mrp)
  printf '%-16s load %5s  nestrun JOB2.mrp: wall %s s  cpu %s s  exit %s\n' "$name" "$load" \
    "$wall" "$cpu" "$status"
  if [ "$status" -ne 0 ]; then
    tail -3 "$work/out" "$work/err" | sed 's/^/    /'
    continue
  fi
  walls=() cpus=() peak=0 verdict=""
  for ((i = 0; i < runs; i++)); do
    read -r wall cpu kb status < <(timed ./ncvalidate)
    walls+=("$wall")
    cpus+=("$cpu")
    [ "$kb" -gt "$peak" ] && peak=$kb
    verdict=$(tail -1 "$work/out")
    [ "$status" -eq 137 ] && verdict="stopped at $limit s" && break
  done
  printf '%-16s ncvalidate: wall %s  median %s s  cpu median %s s  peak %s kB  exit %s: %s\n' \
    "$name" "${walls[*]}" "$(median "${walls[@]}")" "$(median "${cpus[@]}")" "$peak" "$status" \
    "$verdict"
done
