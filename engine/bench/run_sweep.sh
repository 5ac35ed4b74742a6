#!/usr/bin/env bash
# The configuration sweep of FnPlace: usage "engine/bench/run_sweep.sh BUILD [--pairs]" with a
# build folder holding FnPlace, nstsample, CoreStage, esicup2job, gridjob and configsweep (a
# release build for the full sweep). For the sample job, the grid job and the ESICUP instance
# jakobs1, configsweep runs FnPlace once for every combination of the configuration options that
# change its search (--pairs: the tests' smaller set) and checks the exit code, the validator and,
# for jakobs1, the exact polygons. The exit status is 1 when a combination failed.
set -euo pipefail
build="$(cd "${1:?usage: run_sweep.sh BUILD [--pairs]}" && pwd)"
shift
src="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/fnsweep.XXXXXX)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

gridjob="$build/tests/gridjob"
faults=0
sweep_job() { # name instance-or-empty setup-command...
    local name="$1" check="$2"; shift 2
    local inst="$work/$name"
    "$build/bin/nstsample" "$inst" >/dev/null
    export NST_INSTALL="$inst"
    local bin="$inst/C/KTV9R/FMS/BIN"
    (cd "$bin" && "$@" >/dev/null)
    echo "== $name"
    (cd "$bin" && "$build/bin/configsweep" "${sweep_args[@]}" ${check:+"$check"} 2>/dev/null |
        grep -E '^ *[0-9]+ (ok|FAULT)|^pattern|combinations') || faults=1
    unset NST_INSTALL
}

sweep_args=("$@")
sweep_job sample "" ./CoreStage 000
sweep_job grid50x20 "" "$gridjob"
sweep_job jakobs1 "$src/esicup/jakobs1.json" "$build/bin/esicup2job" "$src/esicup/jakobs1.json"
exit "$faults"
