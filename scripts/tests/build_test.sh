#!/usr/bin/env bash
# scripts/build on a small project whose one step fails as told: a compiler crash is built once
# more, with the precompiled headers removed and the compiler cache told to compile afresh; any
# other failure ends the build at once with its exit code; a sound build runs once.
#   build_test.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# The step prints what FAILS_WITH (a file) says, fails while that file exists and the step has
# run fewer times than it allows, and records each run's CCACHE_RECACHE.
mkdir -p "$work/src"
cat >"$work/src/step.sh" <<'STEP'
#!/usr/bin/env bash
echo "run ${CCACHE_RECACHE:-0}" >>"$1/runs"
if [ -f "$1/fails-with" ] && [ "$(wc -l <"$1/runs")" -le "$(cat "$1/fails-times")" ]; then
  cat "$1/fails-with"
  exit 1
fi
touch "$1/out"
STEP
cat >"$work/src/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.16)
project(buildtest NONE)
add_custom_target(step ALL COMMAND bash ${CMAKE_SOURCE_DIR}/step.sh ${CMAKE_BINARY_DIR})
PROJECT
if ! cmake -S "$work/src" -B "$work/b" -G Ninja >"$work/configure.log" 2>&1; then
  echo "FAIL: the small project does not configure"
  cat "$work/configure.log"
  exit 1
fi

# case: name, what the step prints when it fails ("" for a sound step), how many of its runs
# fail, wanted exit code, wanted runs (each run's CCACHE_RECACHE), whether the .gch must be gone
check() {
  rm -f "$work/b/runs" "$work/b/fails-with" "$work/b/out"
  if [ -n "$2" ]; then
    printf '%s\n' "$2" >"$work/b/fails-with"
  fi
  echo "$3" >"$work/b/fails-times"
  touch "$work/b/header.gch"
  out=$(bash "$script" "$work/b" "$work/b/build.log" 2>&1)
  code=$?
  runs=$(tr '\n' ' ' <"$work/b/runs")
  if [ $code -ne "$4" ] || [ "$runs" != "$5" ]; then
    echo "FAIL: $1: exit $code, runs '$runs'; wanted exit $4, runs '$5'"
    echo "$out"
    fail=1
  fi
  if [ "$6" = gone ] && [ -e "$work/b/header.gch" ]; then
    echo "FAIL: $1: the precompiled header is still there for the second build"
    fail=1
  fi
  if [ "$6" = kept ] && [ ! -e "$work/b/header.gch" ]; then
    echo "FAIL: $1: the precompiled header was removed"
    fail=1
  fi
  if ! grep -qF "${2:-step}" "$work/b/build.log"; then
    echo "FAIL: $1: the log does not hold the build's output"
    fail=1
  fi
}

crash='c++: internal compiler error: Segmentation fault signal terminated program cc1plus'
check "a sound build" "" 0 0 "run 0 " kept
check "a compiler crash once" "$crash" 1 0 "run 0 run 1 " gone
check "a compiler crash twice" "$crash" 2 1 "run 0 run 1 " gone
check "a compile error" "a.cpp:1:1: error: 'x' was not declared in this scope" 1 1 "run 0 " kept
exit $fail
