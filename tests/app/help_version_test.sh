#!/usr/bin/env bash
# A lone --help, -h or --version prints its text on stdout and ends with 0, without a display and
# without trying the window (which, with no display, would fail).
set -u
program=$1 version=$2
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
fail() { echo "$1"; exit 1; }
while IFS='|' read -r argument expected; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$program" "$argument" 2>"$errors"); rc=$?
  [ $rc -eq 0 ] || fail "$argument: expected exit 0, got $rc: $(cat "$errors")"
  [ ! -s "$errors" ] || fail "$argument: wrote to stderr: $(cat "$errors")"
  grep -q -- "$expected" <<<"$out" || fail "$argument: no \"$expected\" in: $out"
done <<TABLE
--help|^Usage: ZevFileConverter INPUT_FOLDER OUTPUT_FOLDER VERSION TYPE RECURSE AUDIT \[FILTER\]$
-h|^Exit status: 0 every file
--version|^ZevFileConverter $version$
TABLE
# Any other lone argument is a wrong command line.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 "$program" --helpme >/dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || fail "--helpme: expected exit 2, got $rc"
exit 0
