#!/usr/bin/env bash
# The bash completion of demarre-cli, driven as bash drives it: the words so
# far in, the candidates out. Usage: completion_test.sh COMPLETION PROGRAM
set -euo pipefail
completion=$1
program=$2
source "$completion"

complete_words() {  # complete_words WORD...: prints the candidates for the last word
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _demarre_cli "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {  # expect WANTED GOT
  if [ "$1" != "$2" ]; then
    echo "wanted [$1], got [$2]" >&2
    exit 1
  fi
}

expect "--diameter " "$(complete_words --dia)"
expect "--jobs --json " "$(complete_words --j)"
expect "solve sweep " "$(complete_words s)"
expect "--kfactor " "$(complete_words --diameter 57 --kf)"
expect "1 2 " "$(complete_words --csv x.csv --jobs '' | tr ' ' '\n' | head -2 | tr '\n' ' ')"
# A command's own options come from its --help.
expect "--units " "$(complete_words solve --uni)"
expect "--digits " "$(complete_words sweep --dig)"
expect "--version " "$(complete_words --vers)"
expect "compare " "$(complete_words comp)"
expect "--shells " "$(complete_words compare --she)"
echo "completion ok"
