#!/usr/bin/env bash
# README.md's "What the system does today" names only what is built, and every program of bin/:
# - each name it writes in backticks as a single word with a lower-case letter (files, folders,
#   command lines and setting names have a dot, a slash, a blank or no lower-case letter) is a
#   program or library of the build, or a stand-in or outside program that outside/README.md
#   lists in the first column of its tables;
# - each program of the build is named there in backticks.
#   readme_programs_test.sh SOURCE_FOLDER BUILT_NAMES_FILE
# BUILT_NAMES_FILE is the build's list ("program NAME" and "library NAME" lines) that
# scripts/CMakeLists.txt writes.
# shellcheck disable=SC2016  # the backticks are Markdown's, not commands
set -uo pipefail
src=$1
built=$2
for f in "$src/README.md" "$src/outside/README.md" "$built"; do
  [ -r "$f" ] || { echo "FAIL: cannot read $f"; exit 2; }
done

# The backticked spans of the "does today" section, one a line (a span may wrap across lines).
section_spans() {
  awk '/^## What the system does today[[:space:]]*$/ {on = 1; next} on && /^## / {exit} on' "$1" |
    tr '\n' ' ' | grep -o '`[^`]*`' | tr -d '`'
}

# The backticked names of the first column of outside/README.md's tables.
outside_names() {
  awk -F'|' '/^\|/ {print $2}' "$1" | grep -o '`[^`]*`' | tr -d '`' | sort -u
}

# check README OUTSIDE_README: prints each fault, fails when there is one.
check() {
  local readme=$1 outside=$2 fail=0 spans name
  if ! grep -q '^## What the system does today[[:space:]]*$' "$readme"; then
    echo "FAIL: $readme has no section \"## What the system does today\""
    return 1
  fi
  spans=$(section_spans "$readme" | sort -u)
  local known
  known=$( (awk '{print $2}' "$built"; outside_names "$outside") | sort -u)
  while IFS= read -r name; do
    if ! grep -qxF -- "$name" <<<"$known"; then
      echo "FAIL: \"What the system does today\" names \`$name\`, which the build does not make" \
        "and outside/README.md does not list"
      fail=1
    fi
  done < <(grep -E '^[A-Za-z][A-Za-z0-9_+-]*$' <<<"$spans" | grep '[a-z]')
  while IFS= read -r name; do
    if ! grep -qxF -- "$name" <<<"$spans"; then
      echo "FAIL: the program \`$name\` is built but \"What the system does today\" does not name it"
      fail=1
    fi
  done < <(awk '$1 == "program" {print $2}' "$built")
  return $fail
}

fail=0
check "$src/README.md" "$src/outside/README.md" || fail=1

# The check must see a fault when there is one: a name nothing builds, and a built program that
# the section leaves out, each in a copy of the README.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk '{print} /^## What the system does today[[:space:]]*$/ {print "`NoSuchProgram` runs."}' \
  "$src/README.md" >"$work/unbuilt.md"
out=$(check "$work/unbuilt.md" "$src/outside/README.md")
code=$?
if [ $code -eq 0 ] || ! grep -q '`NoSuchProgram`' <<<"$out"; then
  echo "FAIL: a name the build does not make passes the check"
  fail=1
fi
program=$(awk '$1 == "program" {print $2; exit}' "$built")
awk -v p="$program" '/^## What the system does today[[:space:]]*$/ {on = 1}
  on && /^## / && !/does today/ {on = 0}
  {if (on) gsub("`" p "`", p); print}' "$src/README.md" >"$work/unnamed.md"
out=$(check "$work/unnamed.md" "$src/outside/README.md")
code=$?
if [ -z "$program" ] || [ $code -eq 0 ] || ! grep -q "program \`$program\` is built" <<<"$out"; then
  echo "FAIL: a built program the section does not name passes the check"
  fail=1
fi
exit $fail
