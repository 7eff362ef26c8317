#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence's SPDX line at the top of every source file, build file and script of the
# tree, once: a file that has it is left alone, so the script can run again after any merge.
#   tools/spdx-headers.sh [root]          insert where missing
#   tools/spdx-headers.sh --check [root]  list the files without it; exit 1 if any
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
cd "$root"
line="SPDX-License-Identifier: GPL-3.0-or-later"

# The tree's own files, as git knows them (tracked or new, not ignored); outside a git tree,
# every such file but the build folders'.
patterns=('*.cpp' '*.h' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run'
          'resources/completion/*' 'resources/packaging/postinst' 'resources/packaging/postrm'
          'resources/systemd/*.service.in' 'resources/systemd/*.conf')
files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- "${patterns[@]}" | sort -u
  else
    find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' \
      -o -name '*.cmake' -o -name CMakeLists.txt -o -path ./.ci/run -o -path './resources/completion/*' \
      -o -path ./resources/packaging/postinst -o -path ./resources/packaging/postrm \
      -o -path './resources/systemd/*.service.in' -o -path './resources/systemd/*.conf' \) -print |
      sed 's|^\./||' | sort -u
  fi
}

missing=()
while IFS= read -r f; do
  [ -f "$f" ] || continue
  head -n 3 "$f" | grep -q "SPDX-License-Identifier:" || missing+=("$f")
done < <(files)

if [ $check -eq 1 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    printf 'no SPDX line: %s\n' "${missing[@]}"
    echo "run tools/spdx-headers.sh to add them"
    exit 1
  fi
  exit 0
fi

for f in "${missing[@]}"; do
  case $f in
    *.cpp | *.h) comment="// $line" ;;
    *) comment="# $line" ;;
  esac
  tmp=$(mktemp "$f.XXXXXX")
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "$comment"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "$comment"; cat "$f"; } >"$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done
echo "${#missing[@]} file(s) given the SPDX line"
