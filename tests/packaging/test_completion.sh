#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of qx736-cli and qx736: what a Tab offers after each line.
# Usage: test_completion.sh <completion file>
set -uo pipefail
completion=$1
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "FAIL: $framework is missing (package bash-completion)"; exit 1; }
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

# Completes `line` (the cursor at its end) and prints the offers, sorted, on one line.
offers() {
  local line=$1 function=$2
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch mem.ch4 run.ghf notes.txt && mkdir sets

failed=0
while IFS='|' read -r function line expected; do
  [ -n "$function" ] || continue
  got=$(offers "$line" "$function")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' offers '$got', expected '$expected'"
    failed=1
  fi
done <<'CASES'
_qx736_cli|qx736-cli |download erase export identify info list live record scan set-clock set-interval
_qx736_cli|qx736-cli --simulate li|list live
_qx736_cli|qx736-cli --device QX7360001 s|scan set-clock set-interval
_qx736_cli|qx736-cli --|--device --help --simulate --trace --version
_qx736_cli|qx736-cli erase --|--device --help --simulate --trace --version --yes
_qx736_cli|qx736-cli export run.ghf --f|--format
_qx736_cli|qx736-cli export run.ghf --format |csv tsv
_qx736_cli|qx736-cli list |mem.ch4 sets
_qx736_cli|qx736-cli export |mem.ch4 run.ghf sets
_qx736_cli|qx736-cli live --interval |
_qx736_cli|qx736-cli record --r|--rotate-size
_qx736|qx736 --language |de en fr
_qx736|qx736 --s|--service --simulate
_qx736|qx736 |mem.ch4 notes.txt run.ghf sets
CASES
[ $failed -eq 0 ] && echo "completion: every case offers what it should"
exit $failed
