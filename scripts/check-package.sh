#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a built tree and checks what it ships as a distribution
# would: lintian (no error, no warning), the desktop entry, the AppStream metainfo and both
# manual pages. Usage: scripts/check-package.sh [build dir]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

rm -f "$build"/qx736_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$build"/qx736_*.deb)
echo "package: $deb"

# lintian prints a note when run as root (CI is); it checks the same.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" \
  || fail "lintian reports errors or warnings on $(basename "$deb")"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/qx736.desktop" || fail "desktop entry"
metainfo=$(ls "$unpacked"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "metainfo"
for page in qx736 qx736-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; fail "man --warnings: $page(1)"; }
done
echo "package checks passed"
