#!/usr/bin/env bash
# A 2018 drawing whose entities hold what 2000 DXF has no groups for (two of each kind: transparency, MTEXT
# defined height, a dimension's flipped arrow, an image clipped to the outside, 2D vertex identifiers),
# converted to "ACAD2000 DXF" by the program: its log names each kind once.
#   version_losses.sh PROGRAM DRAWING
set -u
program=$1
input=$2
[ -x "$program" ] || { echo "SKIPPED: no program at $program"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$input" "$work/in/drawing.dxf"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" timeout 120 "$program" "$work/in" "$work/out" ACAD2000 DXF 0 0 \
  >"$work/console" 2>&1 </dev/null
rc=$?
log="$work/out/drawing.dxf.log"
[ "$rc" = 0 ] || [ "$rc" = 3 ] || { echo "exit $rc"; cat "$work/console"; exit 1; }
[ -f "$log" ] || { echo "no log beside the output"; exit 1; }
failed=0
for kind in ": group 440 (transparency) left out, DXF AC1015" ": group 46 (defined height) left out, DXF AC1015" \
  ": group 74 left out, DXF AC1015" ": group 290 (clipped to the outside of its boundary) left out, DXF AC1015" \
  ": group 91 (vertex identifier) left out, DXF AC1015"; do
  n=$(grep -c -F -e "$kind" "$log")
  if [ "$n" != 1 ]; then
    echo "named $n times, not once: $kind"
    failed=1
  fi
done
[ "$failed" = 0 ] || { echo "== log"; cat "$log"; exit 1; }
echo "each kind named once"
