#!/usr/bin/env bash
# scripts/install-deps on a machine without sudo, and with it, and while another install holds the
# package manager's lock: a PATH of fakes that records what apt-get, sudo and sleep were asked to
# do (dpkg-query says every package is missing, the locale exists).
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
for tool in bash env grep cat dirname mktemp tee rm; do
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

# Another install holds the package manager's lock: apt-get fails at once with "Could not get
# lock" as often as LOCKED_TRIES says (counted in a file), then works. The script waits (sleep
# records its seconds and returns at once) with one line saying so; a lock that stays held
# makes it give up after a few minutes of waiting; any other failure ends it at once.
rm -f "$bin/sudo"
fake sleep 'echo "sleep $*" >>"$CALLS"'
fake apt-get 'echo "apt-get $*" >>"$CALLS"
tries=$(cat "$TRIES" 2>/dev/null || echo 0)
if [ "$tries" -lt "$LOCKED_TRIES" ]; then
  echo $((tries + 1)) >"$TRIES"
  echo "E: $LOCK_TEXT" >&2
  exit 100
fi'
locked() { # tries that fail, text of the failure
  rm -f "$work/calls" "$work/tries"
  TRIES=$work/tries LOCKED_TRIES=$1 LOCK_TEXT=$2 run 0 "$work/out"
}
lists_lock="Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
frontend_lock="Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)"

locked 3 "$lists_lock"
code=$?
check "a lock freed after a while: the script succeeds (exit $code)" test "$code" -eq 0
check "a lock freed after a while: apt-get update is tried until it runs" \
  test "$(grep -cx "apt-get update" "$work/calls")" -eq 4
check "a lock freed after a while: apt-get install runs" grep -q "^apt-get install" "$work/calls"
check "a lock freed after a while: the script sleeps between the tries" \
  test "$(grep -c "^sleep" "$work/calls")" -eq 3
check "a lock freed after a while: one line says the script waits for the lock" \
  test "$(grep -c "waiting for it, up to 5 minutes" "$work/out")" -eq 1

# The dpkg lock of the install step, after an update that found no lock.
rm -f "$work/calls" "$work/tries"
fake apt-get 'echo "apt-get $*" >>"$CALLS"
case "$1" in install) ;; *) exit 0 ;; esac
tries=$(cat "$TRIES" 2>/dev/null || echo 0)
if [ "$tries" -lt 2 ]; then
  echo $((tries + 1)) >"$TRIES"
  echo "E: $LOCK_TEXT" >&2
  exit 100
fi'
locked 2 "$frontend_lock"
code=$?
check "the install step's lock: the script succeeds (exit $code)" test "$code" -eq 0
check "the install step's lock: apt-get install is tried until it runs" \
  test "$(grep -c "^apt-get install" "$work/calls")" -eq 3

fake apt-get 'echo "apt-get $*" >>"$CALLS"; echo "E: $LOCK_TEXT" >&2; exit 100'
locked 0 "$lists_lock"
code=$?
waited=$(grep "^sleep" "$work/calls" | awk '{ s += $2 } END { print s + 0 }')
check "a lock never freed: the script fails (exit $code)" test "$code" -ne 0
check "a lock never freed: it waits a few minutes, not for ever ($waited s)" \
  test "$waited" -ge 120 -a "$waited" -le 600
check "a lock never freed: no install after the update" test "$(grep -c "^apt-get install" "$work/calls")" -eq 0
check "a lock never freed: a line says the script gives up" grep -q "giving up" "$work/out"

fake apt-get 'echo "apt-get $*" >>"$CALLS"; echo "E: Unable to locate package qt6-base-dev" >&2; exit 100'
locked 0 ""
code=$?
check "another failure: the script fails (exit $code)" test "$code" -ne 0
check "another failure: no waiting" test "$(grep -c "^sleep" "$work/calls")" -eq 0
check "another failure: apt-get's error is shown" grep -q "Unable to locate package" "$work/out"

[ $fail -eq 0 ] || cat "$work/out"
exit $fail
