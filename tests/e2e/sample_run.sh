#!/usr/bin/env bash
# The run of `tools/ka.sh sample`: every bundled drawing converts without a warning, so the run ends with 0.
set -u
program=$1 samples=$2 out=$3
rm -rf "$out"
QT_QPA_PLATFORM=offscreen "$program" "$samples" "$out" ACAD2018 DXF 0 1; rc=$?
logs=$(find "$out" -name '*.log' -o -name '*.err')
[ -z "$logs" ] || { echo "the samples need repairs or fail:"; cat $logs; exit 1; }
[ $rc -eq 0 ] || { echo "expected exit 0, got $rc"; exit 1; }
