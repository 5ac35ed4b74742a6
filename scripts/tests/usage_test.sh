#!/usr/bin/env bash
# The scripts answer --help and -h with their own usage and exit 0 without doing any work (no
# build folder, no installation made).
#   usage_test.sh SCRIPTS_FOLDER
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for script in demo test build install-deps check-warnings fuzz buildtime test-costs; do
  for option in --help -h; do
    out=$(cd "$work" && bash "$scripts/$script" "$option" 2>&1)
    code=$?
    if [ $code -ne 0 ] || ! grep -q "^usage: scripts/$script" <<<"$out"; then
      echo "FAIL: scripts/$script $option: exit $code"
      echo "$out"
      fail=1
    fi
  done
done
if [ -n "$(ls -A "$work")" ]; then
  echo "FAIL: --help left files behind: $(ls -A "$work")"
  fail=1
fi
exit $fail
