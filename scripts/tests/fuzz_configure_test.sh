#!/usr/bin/env bash
# scripts/fuzz configures its clang build (libFuzzer harnesses, no tests) on the source tree as a
# fresh clone would: the configuration must end without an error and name every harness.
#   fuzz_configure_test.sh SOURCE_FOLDER
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
out=$(NST_FUZZ_BUILD="$work/build-fuzz" bash "$src/scripts/fuzz" --configure 2>&1)
code=$?
if [ $code -ne 0 ]; then
  echo "FAIL: scripts/fuzz --configure: exit $code"
  echo "$out"
  exit 1
fi
# Each list to its closing parenthesis, also when it goes on over several lines.
harnesses=$(sed -n '/^set(NST_FUZZ_HARNESSES/,/)/p; /^list(APPEND NST_FUZZ_HARNESSES/{:a;/)/!{N;ba};p}' \
  "$src/fuzz/CMakeLists.txt" | sed 's/set(NST_FUZZ_HARNESSES//; s/list(APPEND NST_FUZZ_HARNESSES//; s/)//')
for h in $harnesses; do
  if ! grep -q "build fuzz/fuzz_$h:" "$work/build-fuzz/build.ninja"; then
    echo "FAIL: the fuzz build has no program fuzz_$h"
    fail=1
  fi
done
[ -n "$harnesses" ] || { echo "FAIL: no harness listed in fuzz/CMakeLists.txt"; fail=1; }
exit $fail
