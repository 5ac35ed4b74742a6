#!/usr/bin/env bash
# scripts/check-warnings on build outputs: a clean one passes; each kind of warning (compiler,
# compiler driver, linker) fails it and is printed; lines that only name warnings do not count.
#   check_warnings_test.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

clean='[1/3] Building CXX object platform/CMakeFiles/NstPlatform.dir/Unity/unity_0_cxx.cxx.o
[2/3] Building CXX object platform/tests/CMakeFiles/warnings_test.dir/warnings_test.cpp.o
[3/3] Linking CXX executable tests/warnings_test'
gcc='[1/2] Building CXX object engine/fnplace/CMakeFiles/FnPlace.dir/Unity/unity_0_cxx.cxx.o
In file included from /src/engine/fnplace/Unity/unity_0_cxx.cxx:7:
/src/engine/fnplace/exports.cpp: In function '"'"'int NsReportError(int, int)'"'"':
/src/engine/fnplace/exports.cpp:7:29: warning: infinite recursion detected [-Winfinite-recursion]
    7 | extern "C" NST_EXPORT int NsReportError(int code, int value) {
      |                             ^~~~~~~~~~~~~
/src/engine/fnplace/exports.cpp:8:32: note: recursive call
[2/2] Linking CXX executable bin/FnPlace'
driver='[1/1] Building CXX object a.cpp.o
cc1plus: warning: command-line option '"'"'-Wno-foo'"'"' is valid for C but not for C++'
linker='[1/1] Linking CXX executable bin/x
ld.lld: warning: undefined symbol in a shared library'

# case: name, log text, wanted exit code, a line the output must hold ("" for none)
check() {
  printf '%s\n' "$2" >"$work/log"
  out=$(bash "$script" "$work/log" 2>&1)
  code=$?
  if [ $code -ne "$3" ]; then
    echo "FAIL: $1: exit $code, not $3"
    echo "$out"
    fail=1
  elif [ -n "$4" ] && ! grep -qF -- "$4" <<<"$out"; then
    echo "FAIL: $1: the output does not say \"$4\""
    echo "$out"
    fail=1
  elif [ "$3" -eq 0 ] && [ -n "$out" ]; then
    echo "FAIL: $1: a clean build's check prints \"$out\""
    fail=1
  fi
}
check "a clean build" "$clean" 0 ""
check "a compiler warning" "$gcc" 1 "exports.cpp:7:29: warning: infinite recursion detected"
check "a compiler warning is counted once, without its notes" "$gcc" 1 "printed 1 warning(s)"
check "a compiler driver's warning" "$driver" 1 "cc1plus: warning: command-line option"
check "a linker warning" "$linker" 1 "ld.lld: warning: undefined symbol"

bash "$script" "$work/missing" >/dev/null 2>&1
code=$?
if [ $code -ne 2 ]; then
  echo "FAIL: a missing build output: exit $code, not 2"
  fail=1
fi
exit $fail
