#!/usr/bin/env bash
# The bash completion of the Quenmark programs, as bash calls it: the word
# being completed and the one before, the built programs first on PATH.
# Usage: CompletionTest.sh COMPLETION_FILE PROGRAM_FOLDERS (a PATH list)
set -uo pipefail
export LC_ALL=C
completion=$1
PATH=$2:$PATH
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/presses"
touch "$scratch/press1.ini" "$scratch/press1.Log" "$scratch/unit.db"

failures=0
# expect PROGRAM CURRENT PREVIOUS WORDS: what is offered, sorted, one line.
expect() {
  local program=$1 current=$2 previous=$3 wanted=$4
  _quenmark_programs "$program" "$current" "$previous"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$wanted" ]; then
    printf 'FAIL %s "%s" after "%s": got "%s", wanted "%s"\n' "$program" "$current" "$previous" "$got" "$wanted"
    failures=$((failures + 1))
  else
    printf 'ok   %s "%s" after "%s": %s\n' "$program" "$current" "$previous" "$got"
  fi
}

expect quenmark --se quenmark "--settings"
expect quenmark --h quenmark "--headless --help"
expect quenmark "$scratch/" --settings "$scratch/press1.ini $scratch/presses"
expect quenmark-export --enc quenmark-export "--encoding"
expect quenmark-export "" --encoding "cp932 utf8"
expect quenmark-export "" --from ""
expect quenmark-export "$scratch/u" quenmark-export "$scratch/unit.db"
expect quenmark-split "$scratch/" --out "$scratch/presses"
expect quenmark-split --ve quenmark-split "--version"
expect quenmark-unit-sim --ver quenmark-unit-sim "--verbose --version"
expect quenmark-unit-sim s --fault "silence stray-bytes"
expect quenmark-plant --s quenmark-plant "--settings"
[ "$failures" -eq 0 ]
