#!/usr/bin/env bash
# scripts/install-deps on a machine without sudo, and with it: a PATH of fakes that records what
# apt-get and sudo were asked to do (dpkg-query says every package is missing, the locale exists).
#   install_deps_test.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { # description, command...
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    fail=1
  fi
}

bin=$work/bin
mkdir -p "$bin"
# The few real tools the script uses; sudo is not among them.
for tool in bash env grep cat dirname mktemp; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
fake() { # name, body
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
fake dpkg-query 'exit 1'
fake locale 'echo C; echo de_DE.utf8'
fake apt-get 'echo "apt-get $*" >>"$CALLS"'
fake id 'echo "$FAKE_UID"'

run() { # uid, output file
  CALLS=$work/calls FAKE_UID=$1 PATH=$bin "$(command -v bash)" "$script" >"$2" 2>&1
}

# Root without sudo: apt-get itself, its progress not hidden.
rm -f "$work/calls"
run 0 "$work/out"
code=$?
check "as root the script succeeds (exit $code)" test "$code" -eq 0
check "as root apt-get update runs" grep -qx "apt-get update" "$work/calls"
check "as root apt-get install runs with the packages" \
  grep -q "^apt-get install -y --no-install-recommends .*qt6-base-dev" "$work/calls"
check "the steps are shown" grep -q "step 2 of 2" "$work/out"

# Another user without sudo: one line that says what to run as root, a failing exit, no apt-get.
rm -f "$work/calls"
run 1000 "$work/out"
code=$?
check "without sudo the script fails (exit $code)" test "$code" -ne 0
check "without sudo nothing is installed" test ! -e "$work/calls"
check "without sudo one line says what to run as root" \
  test "$(grep -c "run as root: .*/install-deps" "$work/out")" -eq 1

# Another user with sudo: apt-get through sudo.
fake sudo 'echo "sudo $*" >>"$CALLS"'
rm -f "$work/calls"
run 1000 "$work/out"
code=$?
check "with sudo the script succeeds (exit $code)" test "$code" -eq 0
check "with sudo apt-get runs through it" grep -qx "sudo apt-get update" "$work/calls"

[ $fail -eq 0 ] || cat "$work/out"
exit $fail
