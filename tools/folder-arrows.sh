#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Which folder of src/ includes which, counted by #include lines, with the arrows that run
# back up the layers marked. Layers, from the ground: core; meter; sim; device, ui; chart;
# the window folders (panel graph logger files setup alarms) and publish; app, cli.
# Nothing but app/ includes app/.
#   tools/folder-arrows.sh [--check] [checkout]      (default: this checkout)
# With --check it prints only the arrows that break the layers, and fails when there are any.
set -euo pipefail
check=0
[ "${1:-}" = "--check" ] && { check=1; shift; }
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}"
rank() {
  case $1 in
    core) echo 0 ;; meter) echo 1 ;; sim) echo 2 ;; device|ui) echo 3 ;; chart) echo 4 ;;
    panel|graph|logger|files|setup|alarms|publish) echo 5 ;; app|cli) echo 6 ;; *) echo 9 ;;
  esac
}
grep -rHoE '^#include "[a-z]+/[^"]+"' src --include='*.h' --include='*.cpp' |
  sed -E 's#^src/([a-z]+)/[^:]*:\#include "([a-z]+)/.*#\1 \2#' | awk '$1 != $2' |
  sort | uniq -c | {
    bad=0
    while read -r n from to; do
      a=$(rank "$from"); b=$(rank "$to")
      mark=""
      if [ "$b" -gt "$a" ] || [ "$to" = app ]; then mark="  <- runs back up"; bad=1
      elif [ "$b" -eq "$a" ]; then mark="  (sideways)"; fi
      if [ $check -eq 0 ] || [ -n "${mark%%  (sideways)}" ]; then
        printf '%-7s -> %-7s %3d%s\n' "$from" "$to" "$n" "$mark"
      fi
    done
    [ $check -eq 0 ] || [ $bad -eq 0 ]
  }
