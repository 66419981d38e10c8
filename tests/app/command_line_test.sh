#!/usr/bin/env bash
# The program run from a terminal without a display, with the tests' file module beside it: a line
# per file, a summary, and the exit code of the batch (0 clean, 3 warnings, 1 failure, 2 bad command
# line); a signal during a write leaves no temporary file and ends the program with the signal.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home"
printf 'drawing one\n' > "$work/in/one.dxf"
printf 'drawing two\n' > "$work/in/two.dwg"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
        timeout 60 "$program" "$@"; }
fail() { echo "$1"; exit 1; }

# A command line loads no Qt library, not even its core: the window and everything of Qt is a module of its own.
if ldd "$program" | grep -q 'libQt6'; then fail "the program links Qt"; fi

out=$(run "$work/in" "$work/out" ACAD2018 DXF 0 1 2>&1); rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "expected exit 0, got $rc"
grep -q '\[1/2\] .*one.dxf -> .*one.dxf: done$' <<<"$out" || fail "no progress line"
grep -q '^Done: 2 converted (0 with warnings), 0 failed, 0 skipped$' <<<"$out" || fail "no summary"
grep -q '^type 1 version 33$' "$work/out/one.dxf" || fail "output not written"
# Nor does a run load Qt later, with its modules.
loaded=$(LD_DEBUG=files run "$work/in" "$work/out" ACAD2018 DXF 0 1 2>&1 >/dev/null)
grep -q 'XV_DbIO' <<<"$loaded" || fail "the file module was not loaded"
if grep -q 'libQt6' <<<"$loaded"; then fail "a command line loaded Qt"; fi
[ -f "$work/out/two.dxf" ] || fail "second output missing"
[ ! -e "$work/out/one.dxf.log" ] || fail "a clean file has no log"

# Warnings: exit 3, the count on the file's line, one line each in <output>.log.
printf 'WARN LWPOLYLINE handle 2F: left out\nWARN $LUNITS: out of range\n' > "$work/in/one.dxf"
out=$(run "$work/in" "$work/out" ACAD2018 DXF 0 1 2>&1); rc=$?
echo "$out"
[ $rc -eq 3 ] || fail "expected exit 3 for warnings, got $rc"
grep -qF "one.dxf: done, 2 warnings, see $work/out/one.dxf.log (replaced the earlier \"$work/out/one.dxf\")" <<<"$out" ||
  fail "no warning count, or the earlier output not named"
[ "$(cat "$work/out/one.dxf.log")" = $'LWPOLYLINE handle 2F: left out\n$LUNITS: out of range' ] || fail "wrong log"

# The same file without warnings drops the log of the earlier run.
printf 'drawing one\n' > "$work/in/one.dxf"
run "$work/in" "$work/out" ACAD2018 DXF 0 1 >/dev/null 2>&1; rc=$?
[ $rc -eq 0 ] && [ ! -e "$work/out/one.dxf.log" ] || fail "stale log kept (exit $rc)"

out=$(run "$work/in" "$work/out" ACAD2019 DXF 0 1 2>&1); rc=$?
echo "$out"
[ $rc -eq 2 ] || fail "expected exit 2 for a bad command line, got $rc"
grep -q 'Output version "ACAD2019" for file type "DXF" is unsupported.' <<<"$out" || fail "no message"

# A failure wins over warnings; its line goes to stderr.
printf 'FAIL\n' > "$work/in/bad.dxf"
printf 'WARN lost\n' > "$work/in/one.dxf"
out=$(run "$work/in" "$work/out2" ACAD2018 DWG 0 0 2>/dev/null); rc=$?
echo "$out"
[ $rc -eq 1 ] || fail "a failed file must fail the run with 1, got $rc"
grep -q 'bad.dxf' <<<"$out" && fail "the failed file's line is not on stdout"
[ -f "$work/out2/bad.dwg.err" ] && [ ! -e "$work/out2/bad.dwg" ] || fail "failed file left output"
rm "$work/in/bad.dxf"

# A signal while the output is written: the temporary file goes, the exit status is the signal's.
for signal in TERM:143 HUP:129; do
  name=${signal%%:*} status=${signal##*:} marker="$work/writing.$name"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
      KA_COPY_IO_PAUSE="$marker" "$program" "$work/in" "$work/out.$name" ACAD2018 DXF 0 0 >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 600); do [ -e "$marker" ] && break; sleep 0.05; done
  [ -e "$marker" ] || { kill -KILL $pid; fail "the write never started"; }
  ls -A "$work/out.$name" | grep -q '^\..*\.tmp$' || { kill -KILL $pid; fail "no temporary file while writing"; }
  kill -$name $pid
  { wait $pid; } 2>/dev/null; rc=$?
  [ $rc -eq $status ] || fail "expected the status of SIG$name ($status), got $rc"
  leftover=$(ls -A "$work/out.$name")
  [ -z "$leftover" ] || fail "SIG$name left behind: $leftover"
done
echo "command line checks passed"
