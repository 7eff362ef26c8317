#!/usr/bin/env bash
# Which folder of src/ includes which, counted by #include lines, with the arrows that run
# back up the layers marked. Layers, from the ground: core; meter; sim; device, ui; chart;
# the window folders (panel graph logger files setup); app, cli.
#   tools/folder-arrows.sh [checkout]      (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}"
rank() {
  case $1 in
    core) echo 0 ;; meter) echo 1 ;; sim) echo 2 ;; device|ui) echo 3 ;; chart) echo 4 ;;
    panel|graph|logger|files|setup|alarms) echo 5 ;; app|cli) echo 6 ;; *) echo 9 ;;
  esac
}
grep -rHoE '^#include "[a-z]+/[^"]+"' src --include='*.h' --include='*.cpp' |
  sed -E 's#^src/([a-z]+)/[^:]*:\#include "([a-z]+)/.*#\1 \2#' | awk '$1 != $2' |
  sort | uniq -c | while read -r n from to; do
    a=$(rank "$from"); b=$(rank "$to")
    mark=""
    if [ "$b" -gt "$a" ]; then mark="  <- runs back up"; elif [ "$b" -eq "$a" ]; then mark="  (sideways)"; fi
    printf '%-7s -> %-7s %3d%s\n' "$from" "$to" "$n" "$mark"
  done
