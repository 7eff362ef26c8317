#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The file types the package teaches the desktop: a graph the program wrote is known by its
# name and by its first bytes, a collection by its name.
# Usage: test_mime.sh <mime xml> <graph file written by the program>
set -uo pipefail
xml=$1
graph=$2
for tool in update-mime-database:shared-mime-info gio:libglib2.0-bin; do
  command -v "${tool%%:*}" >/dev/null || { echo "FAIL: ${tool%%:*} is missing (package ${tool#*:})"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$xml" "$work/mime/packages/"
update-mime-database "$work/mime" >/dev/null 2>&1 || { echo "FAIL: update-mime-database refuses $xml"; exit 1; }

cp "$graph" "$work/run.ghf"
cp "$graph" "$work/renamed.bin"
head -c 4096 /dev/urandom >"$work/memory.ch4"
failed=0
while read -r name expected; do
  got=$(XDG_DATA_DIRS=$work XDG_DATA_HOME=$work gio info -a standard::content-type "$work/$name" |
        sed -n 's/.*standard::content-type: //p')
  [ "$got" = "$expected" ] || { echo "FAIL: $name is $got, expected $expected"; failed=1; }
done <<'CASES'
run.ghf application/x-qx736-graph
renamed.bin application/x-qx736-graph
memory.ch4 application/x-qx736-collection
CASES
[ $failed -eq 0 ] && echo "file types: graphs and collections are known"
exit $failed
