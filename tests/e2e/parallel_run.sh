#!/usr/bin/env bash
# The GNU parallel form of docs/scaling.md: one process per subfolder, two at a time, gives the same outputs,
# logs and overall exit code as one process over the whole tree. Drawings: every sixth of a corpus folder, dealt
# into two subfolders. GUIDs a drawing lacked are made afresh by each run, so they are left out of the comparison.
set -u
program=$1 corpus=$2 work=$3
command -v parallel >/dev/null || { echo "SKIPPED: no GNU parallel (Debian package parallel)"; exit 77; }
[ -d "$corpus" ] || { echo "SKIPPED: no corpus at $corpus"; exit 77; }
fail() { echo "$1"; exit 1; }
rm -rf "$work"
mkdir -p "$work/in/a" "$work/in/b"
i=0
for f in "$corpus"/*; do
  [ -f "$f" ] || continue
  if ((i % 6 == 0)); then cp "$f" "$work/in/$([ $((i / 6 % 2)) -eq 0 ] && echo a || echo b)/"; fi
  i=$((i + 1))
done
export QT_QPA_PLATFORM=offscreen

"$program" "$work/in" "$work/one" ACAD2018 DXF 1 1 >/dev/null 2>&1; one=$?

# The form of the documentation: a job a subfolder, then the batch's exit code from the job log.
find "$work/in" -mindepth 1 -maxdepth 1 -type d -print0 |
  parallel -0 -j 2 --will-cite --joblog "$work/jobs.log" "\"$program\" {} \"$work/many\"/{/} ACAD2018 DXF 1 1 >/dev/null 2>&1"
many=$(awk 'NR > 1 { c = $7; if (c != 0 && c != 3) bad = 1; else if (c == 3) warn = 1 } END { print bad ? 1 : warn ? 3 : 0 }' "$work/jobs.log")
[ "$(awk 'NR > 1' "$work/jobs.log" | wc -l)" -eq 2 ] || fail "expected two jobs: $(cat "$work/jobs.log")"
[ "$one" = "$many" ] || fail "exit code $one of one process, $many of the parallel jobs"

(cd "$work/one" && find . -type f | sort) > "$work/one.list"
(cd "$work/many" && find . -type f | sort) > "$work/many.list"
diff "$work/one.list" "$work/many.list" || fail "the two runs made different files"
[ -s "$work/one.list" ] || fail "no outputs"
normal() { sed -e 's/{[0-9A-F]\{8\}-[0-9A-F-]\{27\}}/{GUID}/g' -e "s#$work/[a-z]*#WORK#g" "$1"; }
while read -r f; do
  cmp -s <(normal "$work/one/$f") <(normal "$work/many/$f") || fail "$f differs"
done < "$work/one.list"
echo "$(wc -l < "$work/one.list") files alike, exit code $one"
rm -rf "$work"
