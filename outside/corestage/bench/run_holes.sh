#!/usr/bin/env bash
# CoreStage on laser parts with thousands of holes, apart and overlapping: usage
# "outside/corestage/bench/run_holes.sh BUILD [RUNS] [LIMIT] [CASE...]" with a release build
# folder (cmake -S . -B build-release -G Ninja -DNST_PROFILE=release; target programs). A sample
# installation is switched to the laser mode (JOB2 staged, M2 current); for each case the work
# copy of PLATE-A (~N001.LCD, 200 x 120 mm) gets a pattern of holes before its contour, and
# CoreStage's final pass ("CoreStage 040", as FnStage starts it for M2) is timed RUNS times
# (default 3), each stopped after LIMIT seconds (default 300). Prints per case the wall times of
# the runs and their median, the median CPU time (user and system: on a loaded machine the wall
# time is mostly waiting), the exit code and the peak memory (kB). The cases (all by default):
#   apart-2500     G112 I1. and G136 X6. Y4. I3.8 J2.3 P49 K49: 50 x 50 holes D1
#   apart-10000    G112 I1. and G136 X6. Y4. I1.9 J1.15 P99 K99: 100 x 100 holes D1
#   apart-40000    G112 I0.4 and G136 X5. Y4. I0.95 J0.575 P199 K199: 200 x 200 holes D0.4
#   overlap-2500   G112 I1. and G136 X60. Y40. I0.5 J0.5 P49 K49: each hole over its neighbours
#   overlap-10000  the same, 100 x 100 from X60. Y30.
#   overlap-40000  G112 I1. and G136 X60. Y20. I0.4 J0.4 P199 K199
#   ring-70        G112 I3. and G126 X40. Y35. I5. J0 K70: 70 holes D3 on a circle of R5
#   grid-10x10     G112 I3. and G136 X40. Y35. I1. J1. P9 K9: 100 holes D3 at 1 mm pitch
set -euo pipefail
build="$(cd "${1:?usage: run_holes.sh BUILD [RUNS] [LIMIT] [CASE...]}" && pwd)"
runs="${2:-3}"
limit="${3:-300}"
shift $(($# < 3 ? $# : 3))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(apart-2500 apart-10000 apart-40000 overlap-2500 overlap-10000
  overlap-40000 ring-70 grid-10x10)
work="$(mktemp -d /tmp/holesbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$build/bin/nstsample" "$work/inst" >/dev/null
export NST_INSTALL="$work/inst"
bin="$work/inst/C/KTV9R/FMS/BIN"
cd "$bin"
# The laser mode, as the workbench's mode change (and scripts/demo) leaves it.
while IFS='=' read -r name value; do
  [ -n "$name" ] && ./nstsettings set "File Path" "$name" "$value"
done < <(./nstsettings list --machine "File Path (Laser)")
./nstsettings set "System data" "Nesting mode" 2
copy="$work/inst/C/KTV9R/LASER/INP/~SYS/~N001.LCD"
original="$work/PLATE-A.LCD"
cp "$copy" "$original"

pattern() {
  case "$1" in
  apart-2500) printf 'G112 I1.\nG136 X6. Y4. I3.8 J2.3 P49 K49\n' ;;
  apart-10000) printf 'G112 I1.\nG136 X6. Y4. I1.9 J1.15 P99 K99\n' ;;
  apart-40000) printf 'G112 I0.4\nG136 X5. Y4. I0.95 J0.575 P199 K199\n' ;;
  overlap-2500) printf 'G112 I1.\nG136 X60. Y40. I0.5 J0.5 P49 K49\n' ;;
  overlap-10000) printf 'G112 I1.\nG136 X60. Y30. I0.5 J0.5 P99 K99\n' ;;
  overlap-40000) printf 'G112 I1.\nG136 X60. Y20. I0.4 J0.4 P199 K199\n' ;;
  ring-70) printf 'G112 I3.\nG126 X40. Y35. I5. J0 K70\n' ;;
  grid-10x10) printf 'G112 I3.\nG136 X40. Y35. I1. J1. P9 K9\n' ;;
  *) echo "unknown case $1" >&2; exit 2 ;;
  esac
}

for name in "${cases[@]}"; do
  # The pattern goes before the contour's comment line, as a user adds it.
  lines=$(pattern "$name")
  awk -v add="$lines" '/^\(CONTOUR/ { print add } { print }' "$original" >"$copy"
  times=()
  cpus=()
  status=0
  peak=0
  for ((i = 0; i < runs; i++)); do
    status=0
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S %M' -o "$work/mem" timeout -s KILL "$limit" ./CoreStage 040 \
      >/dev/null 2>"$work/err" || status=$?
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
    read -r user system kb < <(tail -1 "$work/mem" 2>/dev/null) || true
    cpus+=("$(awk -v u="${user:-0}" -v s="${system:-0}" 'BEGIN { printf "%.2f", u + s }')")
    [[ "${kb:-}" =~ ^[0-9]+$ ]] && [ "$kb" -gt "$peak" ] && peak=$kb
    # A run stopped at the limit is not repeated.
    [ "$status" -eq 137 ] && break
  done
  median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  printf '%-14s wall %-22s median %7s s  cpu median %7s s  exit %3s  peak %8s kB\n' "$name" \
    "${times[*]}" "$(median "${times[@]}")" "$(median "${cpus[@]}")" "$status" "$peak"
done
