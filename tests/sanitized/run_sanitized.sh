#!/usr/bin/env bash
# Runs a test program of the sanitizer build; any sanitizer report fails it.
#   run_sanitized.sh PROGRAM
set -u
program=$1
if [ "${KA_SKIP_SANITIZE:-0}" = 1 ]; then
  echo "SKIPPED: KA_SKIP_SANITIZE=1"
  exit 77
fi
[ -x "$program" ] || { echo "SKIPPED: no program at $program (tools/ka.sh test builds it)"; exit 77; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ASAN_OPTIONS=halt_on_error=1:exitcode=66:detect_leaks=1 \
  LSAN_OPTIONS=suppressions=$here/../e2e/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=66 \
  "$program"
