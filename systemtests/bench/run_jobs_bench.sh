#!/usr/bin/env bash
# The sample jobs benchmark: whole nesting runs (nestrun, from the job to the checked NC
# programs) of the sample's three jobs and of a laser job of 60 parts of 20 types.
#   systemtests/bench/run_jobs_bench.sh BUILD [RUNS]
# BUILD is a release build folder with the programs built (cmake -S . -B build-release -G Ninja
# -DNST_PROFILE=release, target programs); RUNS the timed runs per job (default 5). Per job it
# prints the median wall time and the median CPU time (user and system time of nestrun and of
# every program it starts) of `nestrun JOBn.mrp`, then checks the last run's nest and programs
# with nestvalidate and ncvalidate (outside the timing; the benchmark fails on a fault).
#   JOB1   the punch job of M1 as the sample holds it (punch mode);
#   JOB2   the laser job of M2 (laser mode: the "File Path (Laser)" folders);
#   JOB3   the combination job of M3 (punch mode, M3 the job's machine);
#   laser60  JOB2 made of 60 laser parts of 20 types (rectangles from 180 x 120 to 370 x 215 mm,
#          four holes each, every fourth with a window), 3 of each, on sheets of 1500 x 1000 mm:
#          three sheets. Target: under 5 s CPU.
set -euo pipefail

case "${1:-}" in
"" | -h | --help)
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
  ;;
esac
build=$(cd "$1" && pwd)
runs=${2:-5}
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources of the laser60 job: the sample's, with JOB2 of 20 generated laser programs.
make_laser60_sources() {
  local dir=$1 k x y
  cp -r "$src/samples" "$dir"
  rm -f "$dir"/laser/*.LCD
  sed -i '/^[A-Z]/d' "$dir/job/JOB2.txt"
  for ((k = 1; k <= 20; k++)); do
    x=$((170 + 10 * k))
    y=$((115 + 5 * k))
    {
      echo "(L$k  LASER PLATE $x X $y  SPCC 2.0  MACHINE M2)"
      echo "G92 X$x. Y$y."
      echo "G90"
      echo "M100"
      echo "E1"
      local hx hy
      for hx in 15 $((x - 15)); do
        for hy in 15 $((y - 15)); do
          echo "G00 X$hx. Y$hy."
          echo "G01 X$((hx + 4))."
          echo "G03 X$((hx + 4)). Y$hy. I-4. J0"
        done
      done
      if ((k % 4 == 0)); then
        local wx0=$((x / 3)) wx1=$((2 * x / 3)) wy0=$((y / 3)) wy1=$((2 * y / 3))
        echo "G00 X$(((wx0 + wx1) / 2)). Y$((wy0 + 3))."
        echo "G01 Y$wy0."
        echo "G01 X$wx1."
        echo "G01 Y$wy1."
        echo "G01 X$wx0."
        echo "G01 Y$wy0."
        echo "G01 X$(((wx0 + wx1) / 2))."
      fi
      echo "G00 X$((x / 2)). Y-2."
      echo "G01 Y0."
      echo "G01 X0."
      echo "G01 Y$y."
      echo "G01 X$x."
      echo "G01 Y0."
      echo "G01 X$((x / 2))."
      echo "M101"
      echo "G50"
    } >"$dir/laser/L$k.LCD"
    echo "L$k  L$k  3  0  1  N  P  0" >>"$dir/job/JOB2.txt"
  done
  sed -i '/^SPCC/d' "$dir/stock/LASER-STOCKENROLL.txt"
  echo "SPCC  2.0  1500  1000  10  10  4  1  SPCC2.0-1500x1000" >>"$dir/stock/LASER-STOCKENROLL.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Laser mode as the workbench's mode change leaves the settings (the laser data folder of the
# sample holds M2 current with JOB2 staged); punch mode gives the machine-wide folders back.
nesting_mode() {
  local bin=$1 mode=$2 set name value
  set=$(cd "$bin" && ./nstsettings list --machine "File Path (Laser)")
  while IFS='=' read -r name value; do
    [ -n "$name" ] || continue
    if [ "$mode" = laser ]; then
      (cd "$bin" && ./nstsettings set "File Path" "$name" "$value")
    else
      (cd "$bin" && ./nstsettings remove "File Path" "$name" 2>/dev/null) || true
    fi
  done <<<"$set"
  (cd "$bin" && ./nstsettings set "System data" "Nesting mode" "$([ "$mode" = laser ] && echo 2 || echo 1)")
}

echo "| job | patterns | wall time, median of $runs | CPU time, median of $runs | check |"
echo "|---|---|---|---|---|"
bench_job() {
  local name=$1 job=$2 mode=$3 wanted=$4 sources=$5 folder="$work/$1"
  if [ -n "$sources" ]; then
    "$build/bin/nstsample" --sources "$sources" "$folder" >/dev/null
  else
    "$build/bin/nstsample" "$folder" >/dev/null
  fi
  export NST_INSTALL="$folder"
  local bin="$folder/C/KTV9R/FMS/BIN" r status walls=() cpus=() line
  nesting_mode "$bin" "$mode"
  # A run keeps its nested quantities in its job file: each run starts from the job as written.
  local jobfile
  jobfile=$(find "$folder/C" -name "$job.mrp" | head -1)
  cp "$jobfile" "$work/$name.mrp"
  for ((r = 0; r < runs; r++)); do
    status=0
    cp "$work/$name.mrp" "$jobfile"
    # Wall, user and system time of the subshell and of everything it waited for.
    TIMEFORMAT='%R %U %S'
    { time (cd "$bin" && ./nestrun "$job.mrp" >"$work/$name.nestrun" 2>&1); } 2>"$work/$name.time" ||
      status=$?
    line=$(tail -1 "$work/$name.time")
    if [ "$status" -ne 0 ] || ! grep -q "the run ended" "$work/$name.nestrun"; then
      echo "| $name | nestrun failed (exit $status) | | | |"
      tail -5 "$work/$name.nestrun" | sed 's/^/    /'
      return 0
    fi
    walls+=("$(awk '{ print $1 }' <<<"$line")")
    cpus+=("$(awk '{ print $2 + $3 }' <<<"$line")")
  done
  local nest check verdict machine
  machine=$("$build/bin/nstsample" --describe "$folder" 2>/dev/null | awk 'NR == 1 { print $2 }')
  if [ "$machine" != "$wanted" ]; then
    echo "| $name | ran on ${machine:-?}, not on its machine $wanted | | | |"
    return 0
  fi
  nest=$(cd "$bin" && ./nestvalidate 2>&1) || {
    echo "| $name | nestvalidate found faults | | | |"
    echo "$nest" | tail -5 | sed 's/^/    /'
    return 0
  }
  status=0
  check=$(cd "$bin" && ./ncvalidate 2>&1) || status=$?
  verdict=$(tail -1 <<<"$check")
  printf '| %s | %s | %.2f s (%s) | %.2f s (%s) | %s |\n' "$name" \
    "$(grep -c ' yield ' <<<"$nest" || true)" \
    "$(printf '%s\n' "${walls[@]}" | median)" "${walls[*]}" \
    "$(printf '%s\n' "${cpus[@]}" | median)" "${cpus[*]}" "$verdict"
  nesting_mode "$bin" punch
}

bench_job JOB1 JOB1 punch M1 ""
bench_job JOB2 JOB2 laser M2 ""
bench_job JOB3 JOB3 punch M3 ""
make_laser60_sources "$work/laser60-sources"
bench_job laser60 JOB2 laser M2 "$work/laser60-sources"
