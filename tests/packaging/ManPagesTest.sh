#!/usr/bin/env bash
# Every program's manual page as man shows it: no warnings from the
# formatter, and the sections a reader looks for.
# Usage: ManPagesTest.sh MAN_FOLDER VERSION PROGRAM...
set -uo pipefail
folder=$1
version=$2
shift 2
failures=0
for program in "$@"; do
  page=$folder/$program.1.gz
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  text=$(MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
  for wanted in NAME SYNOPSIS DESCRIPTION "SEE ALSO" "--help" "--version" "$program $version"; do
    grep -qF -- "$wanted" <<<"$text" || { echo "FAIL $program: no \"$wanted\""; failures=$((failures + 1)); }
  done
  [ -z "$warnings" ] || { echo "FAIL $program: $warnings"; failures=$((failures + 1)); }
  echo "$program: $(wc -l <<<"$text") lines"
done
[ "$failures" -eq 0 ]
