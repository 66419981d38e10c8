#!/usr/bin/env bash
# The program run from a terminal without a display: converts with the tests' file module beside
# it, prints a line per file and ends 0; a bad version prints its message and ends non-zero.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home"
printf 'drawing one\n' > "$work/in/one.dxf"
printf 'drawing two\n' > "$work/in/two.dwg"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
        timeout 60 "$program" "$@"; }

out=$(run "$work/in" "$work/out" ACAD2018 DXF 0 1 2>&1); rc=$?
echo "$out"
[ $rc -eq 0 ] || { echo "expected exit 0, got $rc"; exit 1; }
grep -q '\[1/2\] .*one.dxf -> .*one.dxf: done' <<<"$out" || { echo "no progress line"; exit 1; }
grep -q '^type 1 version 33$' "$work/out/one.dxf" || { echo "output not written"; exit 1; }
[ -f "$work/out/two.dxf" ] || { echo "second output missing"; exit 1; }

out=$(run "$work/in" "$work/out" ACAD2019 DXF 0 1 2>&1); rc=$?
echo "$out"
[ $rc -ne 0 ] || { echo "expected a failure exit"; exit 1; }
grep -q 'Output version "ACAD2019" for file type "DXF" is unsupported.' <<<"$out" || { echo "no message"; exit 1; }

printf 'FAIL\n' > "$work/in/bad.dxf"
out=$(run "$work/in" "$work/out2" ACAD2018 DWG 0 0 2>&1); rc=$?
echo "$out"
[ $rc -ne 0 ] || { echo "a failed file must fail the run"; exit 1; }
[ -f "$work/out2/bad.dwg.err" ] && [ ! -e "$work/out2/bad.dwg" ] || { echo "failed file left output"; exit 1; }
echo "command line checks passed"
