#!/usr/bin/env bash
# The layers import only from below: nothing under platform/ or datalib/ includes a header of the
# maker's stand-ins in outside/, which themselves stand on the data library.
#   layering_test.sh SOURCE_FOLDER
set -uo pipefail
cd "$1" || exit 2
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]outside/' platform datalib \
  --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inc')
if [ -n "$found" ]; then
  echo "FAIL: platform/ and datalib/ include from outside/:"
  echo "$found"
  exit 1
fi
# The same check must see an include when there is one (a grep that matches nothing passes).
probe=$(printf '#include "outside/corestage/corestage.h"\n' |
  grep -cE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]outside/')
if [ "$probe" != 1 ]; then
  echo "FAIL: the include pattern does not match an include line"
  exit 1
fi
exit 0
