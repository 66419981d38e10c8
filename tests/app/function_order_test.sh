#!/usr/bin/env bash
# A module linked with its list of functions keeps the listed ones together at the start of its text: a small
# conversion then keeps those pages in memory, not nearly the whole module. Nine in ten listed functions found
# in the module lie in the lower half of its functions by address (a list that has grown old names some that
# moved or went).
set -u
module=$1 list=$2
command -v nm >/dev/null || { echo "no nm"; exit 77; }
symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
nm -n --defined-only "$module" | awk '$2 ~ /^[tT]$/ && $3 !~ /\.cold$/ {print $1, $3}' >"$symbols"
total=$(wc -l <"$symbols")
[ "$total" -gt 100 ] || { echo "too few functions in $module: $total"; exit 1; }
# By rank: nm lists them by address.
read -r found low < <(awk -v half=$((total / 2)) 'NR == FNR {listed[$1] = 1; next}
  ($2 in listed) {found++; if (FNR <= half) low++}
  END {print found + 0, low + 0}' "$list" "$symbols")
[ "$found" -gt 50 ] || { echo "$module holds $found of the functions of $list"; exit 1; }
if [ $((low * 10)) -lt $((found * 9)) ]; then
  echo "$module: $low of $found listed functions in the lower half of its text"
  exit 1
fi
echo "$module: $low of $found listed functions in the lower half of its text"
