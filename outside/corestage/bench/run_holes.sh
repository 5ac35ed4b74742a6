#!/usr/bin/env bash
# CoreStage on parts with thousands of holes and hits, apart, overlapping and stacked: usage
# "outside/corestage/bench/run_holes.sh BUILD [RUNS] [LIMIT] [CASE...]" with a release build
# folder (cmake -S . -B build-release -G Ninja -DNST_PROFILE=release; target programs). Two sample
# installations: one switched to the laser mode (JOB2 staged, M2 current), where the work copy of
# PLATE-A (~N001.LCD, 200 x 120 mm) gets a pattern of holes before its contour and CoreStage's
# final pass for M2 ("CoreStage 040") runs; one in the punch mode (JOB1 staged, M1 current), where
# the work copy of PLATE-A (~N001.GCD) gets a grid of hits before its contour, or a panel of its
# own, and "CoreStage 000" runs. Each case is timed RUNS times (default 3), each stopped after
# LIMIT seconds (default 300). Prints per case the load average before it, the wall times of the
# runs and their median, the median CPU time (user and system: on a loaded machine the wall time
# is mostly waiting), the exit code and the peak memory (kB). The cases (all by default):
#   apart-2500     G112 I1. and G136 X6. Y4. I3.8 J2.3 P49 K49: 50 x 50 holes D1
#   apart-10000    G112 I1. and G136 X6. Y4. I1.9 J1.15 P99 K99: 100 x 100 holes D1
#   apart-40000    G112 I0.4 and G136 X5. Y4. I0.95 J0.575 P199 K199: 200 x 200 holes D0.4
#   overlap-2500   G112 I1. and G136 X60. Y40. I0.5 J0.5 P49 K49: each hole over its neighbours
#   overlap-10000  the same, 100 x 100 from X60. Y30.
#   overlap-40000  G112 I1. and G136 X60. Y20. I0.4 J0.4 P199 K199
#   cap-248000     G112 I0.1 and G136 X6. Y4. I0.38 J0.22 P499 K495: 500 x 496 holes D0.1 apart,
#                  with the plate's own 26 shapes close below the 250,000 a part may have
#   ring-70        G112 I3. and G126 X40. Y35. I5. J0 K70: 70 holes D3 on a circle of R5
#   grid-10x10     G112 I3. and G136 X40. Y35. I1. J1. P9 K9: 100 holes D3 at 1 mm pitch
#   stack-2000     G112 I3. and G136 X60. Y30. I0.001 J0.001 P0 K1999: 2,000 holes D3 on one
#                  spot, each 0.001 mm above the last
#   stack-4000     the same with the G136 line twice (4,000 holes)
#   stack-8000     the same with the G136 line four times (8,000 holes)
#   line-32767     G112 I0.3 and G128 X5. Y60. I0.001 J0. K32767: 32,767 holes D0.3 along 33 mm
#   ring-1000      G112 I3. and G126 X40. Y35. I5. J0 K1000: 1,000 holes D3 on a circle of R5
#   ring-4000      the same with 4,000 holes
#   nested-5000    G112 I0.3 and 5,000 rings G126 X100. Y60. I.. J.. K6 about one centre, ring k
#                  of radius 1 + 50 k / 5000 mm starting at 47 k degrees: 30,000 shapes D0.3, each
#                  ring a little wider than the last (dense inside, sparse at the rim)
#   nested-10000   the same with 10,000 rings (60,000 shapes)
#   nested-20000   the same with 20,000 rings (120,000 shapes)
#   punch-overlap-100000  punched: X30. Y17. T103 and G36 I0.35 P399 J0.35 K249, 400 x 250 hits
#                  D5 each over its neighbours
#   punch-apart-100000    punched: a panel of 2900 x 1450 mm with 400 x 250 hits D5 at 7 x 5.6 mm
#                  (G36 I7. P399 J5.6 K249) and its contour sheared as PLATE-A's
# "run_holes.sh --lines CASE" prints the lines a case puts before PLATE-A's contour (the ncvalidate
# benchmark, systemtests/bench/run_ncvalidate_bench.sh, takes its cases from here).
set -euo pipefail

# The lines a case puts before the contour's comment line, as a user adds them.
pattern() {
  local g136='G136 X60. Y30. I0.001 J0.001 P0 K1999'
  case "$1" in
  apart-2500) printf 'G112 I1.\nG136 X6. Y4. I3.8 J2.3 P49 K49\n' ;;
  apart-10000) printf 'G112 I1.\nG136 X6. Y4. I1.9 J1.15 P99 K99\n' ;;
  apart-40000) printf 'G112 I0.4\nG136 X5. Y4. I0.95 J0.575 P199 K199\n' ;;
  cap-248000) printf 'G112 I0.1\nG136 X6. Y4. I0.38 J0.22 P499 K495\n' ;;
  overlap-2500) printf 'G112 I1.\nG136 X60. Y40. I0.5 J0.5 P49 K49\n' ;;
  overlap-10000) printf 'G112 I1.\nG136 X60. Y30. I0.5 J0.5 P99 K99\n' ;;
  overlap-40000) printf 'G112 I1.\nG136 X60. Y20. I0.4 J0.4 P199 K199\n' ;;
  ring-70) printf 'G112 I3.\nG126 X40. Y35. I5. J0 K70\n' ;;
  grid-10x10) printf 'G112 I3.\nG136 X40. Y35. I1. J1. P9 K9\n' ;;
  stack-2000) printf 'G112 I3.\n%s\n' "$g136" ;;
  stack-4000) printf 'G112 I3.\n%s\n%s\n' "$g136" "$g136" ;;
  stack-8000) printf 'G112 I3.\n%s\n%s\n%s\n%s\n' "$g136" "$g136" "$g136" "$g136" ;;
  line-32767) printf 'G112 I0.3\nG128 X5. Y60. I0.001 J0. K32767\n' ;;
  ring-1000) printf 'G112 I3.\nG126 X40. Y35. I5. J0 K1000\n' ;;
  ring-4000) printf 'G112 I3.\nG126 X40. Y35. I5. J0 K4000\n' ;;
  nested-*)
    printf 'G112 I0.3\n'
    awk -v n="${1#nested-}" 'BEGIN { for (k = 0; k < n; ++k)
      printf "G126 X100. Y60. I%.3f J%.3f K6\n", 1 + k * 50 / n, (k * 47) % 360 }'
    ;;
  punch-overlap-100000) printf 'X30. Y17. T103\nG36 I0.35 P399 J0.35 K249\n' ;;
  *) echo "unknown case $1" >&2; exit 2 ;;
  esac
}

if [ "${1:-}" = --lines ]; then
  pattern "${2:?usage: run_holes.sh --lines CASE}"
  exit 0
fi
build="$(cd "${1:?usage: run_holes.sh BUILD [RUNS] [LIMIT] [CASE...]}" && pwd)"
runs="${2:-3}"
limit="${3:-300}"
shift $(($# < 3 ? $# : 3))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(apart-2500 apart-10000 apart-40000 overlap-2500 overlap-10000
  overlap-40000 ring-70 grid-10x10 stack-2000 stack-4000 stack-8000 line-32767 ring-1000 ring-4000
  nested-5000 nested-10000 nested-20000 punch-overlap-100000 punch-apart-100000)
work="$(mktemp -d /tmp/holesbench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$build/bin/nstsample" "$work/laser" >/dev/null
"$build/bin/nstsample" "$work/punch" >/dev/null
# The laser mode, as the workbench's mode change (and scripts/demo) leaves it.
(
  export NST_INSTALL="$work/laser"
  cd "$work/laser/C/KTV9R/FMS/BIN"
  while IFS='=' read -r name value; do
    [ -n "$name" ] && ./nstsettings set "File Path" "$name" "$value"
  done < <(./nstsettings list --machine "File Path (Laser)")
  ./nstsettings set "System data" "Nesting mode" 2
)
cp "$work/laser/C/KTV9R/LASER/INP/~SYS/~N001.LCD" "$work/PLATE-A.LCD"
cp "$work/punch/C/KTV9R/INP/~SYS/~N001.GCD" "$work/PLATE-A.GCD"

# A perforated panel of its own, sheared as PLATE-A.
panel() {
  cat <<'PANEL'
(PANEL 2900 X 1450  SPCC 1.6  MACHINE M1: 400 X 250 HOLES D5 AT 7 X 5.6)
G92 X2900. Y1450.
X50. Y30. T103
G36 I7. P399 J5.6 K249
(CONTOUR)
G70 X0. Y0.
G66 I1450. J90. P30. Q5. T211
G66 I2900. J0. P30. Q5. T210
G66 I1450. J270. P30. Q5. T211
G66 I2900. J180. P30. Q5. T210
G50
PANEL
}

# The lines of a file put before a program's contour comment. From a file: the lines of the
# nested cases are too long for one argument.
before_contour() {
  awk -v lines="$1" '/^\(CONTOUR/ { while ((getline l < lines) > 0) print l; close(lines) }
    { print }' "$2"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for name in "${cases[@]}"; do
  if [[ "$name" == punch-* ]]; then
    inst="$work/punch" copy="$work/punch/C/KTV9R/INP/~SYS/~N001.GCD" code=000
    data="$work/punch/C/KTV9R/FMS/DATA"
    if [ "$name" = punch-apart-100000 ]; then
      panel >"$copy"
    else
      pattern "$name" >"$work/lines"
      before_contour "$work/lines" "$work/PLATE-A.GCD" >"$copy"
    fi
  else
    inst="$work/laser" copy="$work/laser/C/KTV9R/LASER/INP/~SYS/~N001.LCD" code=040
    data="$work/laser/C/KTV9R/LASER/DATA"
    pattern "$name" >"$work/lines"
    before_contour "$work/lines" "$work/PLATE-A.LCD" >"$copy"
  fi
  export NST_INSTALL="$inst"
  cd "$inst/C/KTV9R/FMS/BIN"
  load=$(cut -d' ' -f1 /proc/loadavg)
  times=()
  cpus=()
  status=0
  peak=0
  for ((i = 0; i < runs; i++)); do
    status=0
    rm -f "$data/FNPARTS.DAT" "$data/FNPARTSR.DAT" "$data/NSTTMP.DAT"
    start=$(date +%s.%N)
    /usr/bin/time -f '%U %S %M' -o "$work/mem" timeout -s KILL "$limit" ./CoreStage "$code" \
      >/dev/null 2>"$work/err" || status=$?
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
    read -r user system kb < <(tail -1 "$work/mem" 2>/dev/null) || true
    cpus+=("$(awk -v u="${user:-0}" -v s="${system:-0}" 'BEGIN { printf "%.2f", u + s }')")
    [[ "${kb:-}" =~ ^[0-9]+$ ]] && [ "$kb" -gt "$peak" ] && peak=$kb
    # A run stopped at the limit is not repeated.
    [ "$status" -eq 137 ] && break
  done
  # The part files the run wrote, so that two builds can be compared byte for byte.
  # A run stopped at the limit or refused wrote none: the case is still printed.
  sum=none
  if [ "$status" -eq 0 ]; then
    sum=$(cat "$data/NSTTMP.DAT" "$data/FNPARTS.DAT" "$data/FNPARTSR.DAT" | md5sum | cut -c1-8)
  fi
  printf '%-20s load %5s  wall %-22s median %7s s  cpu median %7s s  exit %3s  peak %8s kB  files %s\n' \
    "$name" "$load" "${times[*]}" "$(median "${times[@]}")" "$(median "${cpus[@]}")" "$status" \
    "$peak" "$sum"
done
