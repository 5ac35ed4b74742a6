#!/usr/bin/env bash
# The post-processing benchmark: timed runs of the real FnFinish (ZonePost with HitOrder, then
# TurretGen, per pattern) on two jobs, after one nestrun has nested them.
#   systemtests/bench/run_bench.sh BUILD [RUNS]
# BUILD is a release build folder with the programs built (cmake -S . -B build-release -G Ninja
# -DNST_PROFILE=release, target programs); RUNS the timed runs per job (default 3). Per job it
# prints the patterns, zones and hits (from ncvalidate, which also checks the programs), the
# program starts per pattern (strace, when installed) and the median wall time of FnFinish.
#   sample  the sample installation's JOB1 as it is (three patterns);
#   perf    one 7000 x 1500 sheet of 150 perforated plates PERF (300 x 200 mm, a grid of 32 x 21
#           holes at a 9 mm pitch, tool 103): 100,800 hits in the zones of M1's 3000 mm stroke.
#           The grids keep HitOrder under its limit of 32,767 points a step file, which single
#           hits (33,600 a zone) would pass.
#   perf-hits  the same sheet of 150 plates, each 25 x 16 single hits at an 11 mm pitch: 60,000
#           hits, the first zone's about 26,000 within HitOrder's limit.
set -euo pipefail

case "${1:-}" in
"" | -h | --help)
  sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
  ;;
esac
build=$(cd "$1" && pwd)
runs=${2:-3}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources of a perf job: the sample's, with one part, one sheet size and one sheet; PERF
# punches its holes as one grid statement (grid) or as single hits (hits).
make_perf_sources() {
  local dir=$1 kind=$2
  cp -r "$src/samples" "$dir"
  rm -f "$dir"/parts/*.GCD
  {
    echo "(PERF  PERFORATED PLATE 300 X 200  SPCC 1.6  MACHINE M1)"
    echo "G92 X300. Y200."
    if [ "$kind" = grid ]; then
      echo "(GRID OF 32 X 21 HOLES D5 AT PITCH 9 FROM THE LOWER LEFT)"
      echo "G90 X10. Y10. T103"
      echo "G36 I9. P31 J9. K20"
    else
      echo "(25 X 16 SINGLE HOLES D5 AT PITCH 11 FROM THE LOWER LEFT)"
      local i j first=1
      for ((j = 0; j < 16; j++)); do
        for ((i = 0; i < 25; i++)); do
          if [ $first -eq 1 ]; then
            echo "G90 X$((10 + 11 * i)). Y$((15 + 11 * j)). T103"
            first=0
          else
            echo "X$((10 + 11 * i)). Y$((15 + 11 * j))."
          fi
        done
      done
    fi
    echo "G50"
  } | sed 's/$/\r/' >"$dir/parts/PERF.GCD"
  sed -i '/^[A-Z]/d' "$dir/job/JOB1.txt"
  echo "PERF  PERF  150  0  0  N  P  0" >>"$dir/job/JOB1.txt"
  # The table takes the long sheet; the X travel stays 3000 mm, so the sheet is punched in zones.
  sed -i 's/^size_x \( *\)= 3000 mm/size_x \1= 7000 mm/' "$dir/machine/M1.txt"
  sed -i '/^SPCC/d' "$dir/stock/STOCKENROLL.txt"
  echo "SPCC  1.6  7000  1500  5  5  1  1  SPCC1.6-7000x1500" >>"$dir/stock/STOCKENROLL.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

bench_job() {
  local name=$1 sources=$2 folder="$work/$1"
  if [ -n "$sources" ]; then
    "$build/bin/nstsample" --sources "$sources" "$folder" >/dev/null
  else
    "$build/bin/nstsample" "$folder" >/dev/null
  fi
  export NST_INSTALL="$folder"
  local bin="$folder/C/KTV9R/FMS/BIN"
  (cd "$bin" && ./nestrun JOB1.mrp >"$work/$name.nestrun" 2>&1) || {
    echo "$name: nestrun failed"
    cat "$work/$name.nestrun"
    return 1
  }
  local times=() t0 t1
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s.%N)
    local status=0
    (cd "$bin" && ./FnFinish >/dev/null 2>&1) || status=$?
    t1=$(date +%s.%N)
    if [ $status -ne 1 ]; then # FnFinish's 1 is "done"
      echo "$name: FnFinish ended with $status"
      return 1
    fi
    times+=("$(echo "$t1 - $t0" | bc)")
  done
  local starts="(strace not installed)"
  if command -v strace >/dev/null; then
    (cd "$bin" && strace -f -qq -e trace=execve -o "$work/$name.strace" ./FnFinish >/dev/null 2>&1) || true
    starts=$(grep -o 'execve("[^"]*' "$work/$name.strace" | sed 's|.*/||' | sort | uniq -c |
      awk '{ printf "%s%s %d", sep, $2, $1; sep = ", " }')
  fi
  local check
  check=$(cd "$bin" && ./ncvalidate) || {
    echo "$name: ncvalidate found faults"
    echo "$check"
    return 1
  }
  local zones="" f
  for f in "$folder"/C/KTV9R/OUT/*.GCD; do
    zones+="${zones:+, }$(basename "$f") $({ grep -c "G27" "$f" || true; })"
  done
  echo "== $name"
  echo "$check"
  echo "repositionings per program: $zones"
  echo "program starts of one FnFinish: $starts"
  printf 'FnFinish wall time, median of %d: %.2f s (runs: %s)\n' "$runs" \
    "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
}

bench_job sample ""
make_perf_sources "$work/perf-sources" grid
bench_job perf "$work/perf-sources"
make_perf_sources "$work/hits-sources" hits
bench_job perf-hits "$work/hits-sources"
