#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built program into a temporary root, as the package lays it out (prefix /usr),
# and starts the installed copy offscreen: it must come up, find its chart template and help
# page in its data folder, and write nothing into its own folder.
# Usage: test_install.sh <build dir> <cmake>
set -euo pipefail
build=$1
cmake=${2:-cmake}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; fail "cmake --install"; }
rm -f "$root.log"

usr=$root/usr
for f in bin/qx736 share/qx736/template/graph.ghf share/qx736/QX736HELP.htm \
         lib/udev/rules.d/70-qx736.rules share/applications/qx736.desktop \
         share/icons/hicolor/16x16/apps/qx736.png share/icons/hicolor/48x48/apps/qx736.png \
         share/icons/hicolor/256x256/apps/qx736.png share/mime/packages/qx736.xml \
         share/icons/hicolor/scalable/mimetypes/application-x-qx736-graph.svg \
         share/icons/hicolor/scalable/mimetypes/application-x-qx736-collection.svg \
         share/man/man1/qx736.1.gz share/man/man1/qx736-cli.1.gz \
         share/bash-completion/completions/qx736-cli share/bash-completion/completions/qx736 \
         share/doc/qx736/copyright share/doc/qx736/changelog.gz \
         lib/systemd/system/qx736-record@.service share/doc/qx736/examples/record-SERIAL.conf \
         share/doc/qx736/examples/mqtt-credentials; do
  [ -f "$usr/$f" ] || fail "not installed: /usr/$f"
done
[ -x "$usr/bin/qx736" ] || fail "/usr/bin/qx736 is not executable"
ls "$usr"/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no metainfo in /usr/share/metainfo"
grep -q 'ATTRS{idVendor}=="04d9", ATTRS{idProduct}=="e000"' "$usr/lib/udev/rules.d/70-qx736.rules" \
  || fail "the udev rule does not name the meter"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/qx736.desktop" || fail "desktop file"
fi

out=$(cd / && QT_QPA_PLATFORM=offscreen timeout 60 "$usr/bin/qx736" --simulate --quit-after-start) \
  || fail "the installed program did not start and quit (exit $?)"
echo "$out"
grep -qxF "chart template: $usr/share/qx736/template/graph.ghf" <<<"$out" || fail "template not taken from the data folder"
grep -qxF "help page: $usr/share/qx736/QX736HELP.htm" <<<"$out" || fail "help page not taken from the data folder"
[ ! -e "$usr/bin/template" ] || fail "the program wrote into its own folder"
echo "1 passed, 0 failed"
