#!/usr/bin/env bash
# Converts one damaged drawing with the program, unattended, to 2018 and to R12 with audit. Each run must
# end 0 or 3 (converted, maybe repaired: the output and no .err) or 1 (refused: a message in the .err and
# no output): never a signal, a time-out or a sanitizer report; no temporary file left; the input untouched.
#   replay_drawing.sh PROGRAM INPUT [expect-fail]
# With expect-fail a failing replay passes and a passing one fails: its line in CMakeLists.txt must go.
set -u
program=$1
input=$2
expect=${3:-pass}

if [ "${KA_REPLAY_SANITIZED:-0}" = 1 ] && [ "${KA_SKIP_SANITIZE:-0}" = 1 ]; then
  echo "SKIPPED: KA_SKIP_SANITIZE=1"
  exit 77
fi
[ -x "$program" ] || { echo "SKIPPED: no program at $program (tools/ka.sh test builds it)"; exit 77; }
[ -f "$input" ] || { echo "SKIPPED: no drawing at $input"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
cp "$input" "$work/in/drawing.dxf"
before=$(cksum <"$work/in/drawing.dxf")

problems=()
for target in "ACAD2018 DXF" "ACAD12 DXF"; do
  out="$work/out-${target// /-}"
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
    timeout 120 "$program" "$work/in" "$out" $target 0 1 >"$work/console" 2>&1 </dev/null
  rc=$?
  echo "== $target: exit $rc"
  grep -v -e '^QStandardPaths:' -e 'propagateSizeHints' "$work/console" | head -40
  case $rc in
    0 | 3)
      [ -s "$out/drawing.dxf" ] || problems+=("$target: exit $rc without an output")
      [ ! -e "$out/drawing.dxf.err" ] || problems+=("$target: exit $rc with an .err")
      ;;
    1)
      [ -s "$out/drawing.dxf.err" ] || problems+=("$target: refused without a message in the .err")
      [ ! -e "$out/drawing.dxf" ] || problems+=("$target: refused but left an output")
      ;;
    124) problems+=("$target: no end within 120 s") ;;
    *) problems+=("$target: exit $rc$( ((rc > 128)) && echo " (signal $((rc - 128)))")") ;;
  esac
  if grep -q -e 'ERROR: AddressSanitizer' -e 'runtime error:' -e 'ERROR: LeakSanitizer' "$work/console"; then
    problems+=("$target: sanitizer report")
  fi
  left=$(ls -A "$out" 2>/dev/null | grep -v -x -e drawing.dxf -e drawing.dxf.log -e drawing.dxf.err)
  [ -z "$left" ] || problems+=("$target: left in the output folder: $(echo $left)")
  [ -z "$(ls -A "$work/tmp")" ] || problems+=("$target: left in TMPDIR: $(ls -A "$work/tmp" | head -3)")
  [ "$(ls -A "$work/in")" = drawing.dxf ] || problems+=("$target: the input folder changed")
done
[ "$(cksum <"$work/in/drawing.dxf")" = "$before" ] || problems+=("the input was changed")

if ((${#problems[@]})); then
  printf 'FAILED: %s\n' "${problems[@]}"
  if [ "$expect" = expect-fail ]; then
    echo "expected: a known failure of $(basename "$input")"
    exit 0
  fi
  exit 1
fi
if [ "$expect" = expect-fail ]; then
  echo "$(basename "$input") replays cleanly now: remove it from the expected failures in tests/e2e/CMakeLists.txt"
  exit 1
fi
echo "replayed $(basename "$input")"
