#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The meter's udev rule. Usage: test_udev_rule.sh <rule file> [applied]
#   without "applied": what the file must say (numbered before 73-seat-late.rules, where udev
#   turns the uaccess tag into access for the seat's user; the meter's ids; the fallback).
#   with "applied": udevadm test must run uaccess for the tag the rule sets (see below).
#   Exit 77 (skipped) where that cannot be set up.
set -uo pipefail
rule=$1
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

if [ "${2:-}" != applied ]; then
  name=$(basename "$rule")
  [[ $name =~ ^([0-9]+)-qx736\.rules$ ]] || fail "$name: not <number>-qx736.rules"
  (( 10#${BASH_REMATCH[1]} < 73 )) || fail "$name: numbered ${BASH_REMATCH[1]}, after 73-seat-late.rules applies uaccess"
  line=$(grep -v '^[[:space:]]*#' "$rule" | grep -v '^[[:space:]]*$')
  [ "$(wc -l <<<"$line")" -eq 1 ] || fail "one rule expected, found: $line"
  for want in 'SUBSYSTEM=="hidraw"' 'ATTRS{idVendor}=="04d9"' 'ATTRS{idProduct}=="e000"' 'TAG+="uaccess"' \
              'MODE="0660"' 'GROUP="plugdev"'; do
    grep -qF "$want" <<<"$line" || fail "the rule lacks $want"
  done
  echo "rule file: ok"
  exit 0
fi

command -v udevadm >/dev/null || skip "udevadm is not installed (package udev)"
[ -f /usr/lib/udev/rules.d/73-seat-late.rules ] || [ -f /lib/udev/rules.d/73-seat-late.rules ] \
  || skip "no 73-seat-late.rules on this machine"
[ "$(id -u)" -eq 0 ] || skip "a private mount namespace needs root here"
unshare --mount --propagation private true 2>/dev/null || skip "no private mount namespace (unshare --mount refused)"


# No meter can be made up here (udev refuses a device outside sysfs, and a test cannot add
# to sysfs), so /dev/null stands in: the rule, same file name, with the meter's match put on
# /dev/null, in a private mount namespace where /etc/udev/rules.d holds only it and udev's
# database (/run/udev, whose tags stick from earlier events) is empty. What counts is whether
# udev runs uaccess for a tag set by a rule of that number.
stand_in=/sys/devices/virtual/mem/null
[ -f "$stand_in/uevent" ] || skip "no $stand_in to stand in for the meter"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
match='SUBSYSTEM=="hidraw", ATTRS{idVendor}=="04d9", ATTRS{idProduct}=="e000"'
grep -qF "$match" "$rule" || fail "the rule does not match the meter as expected: $match"
sed "s/SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"04d9\", ATTRS{idProduct}==\"e000\"/SUBSYSTEM==\"mem\", KERNEL==\"null\"/" \
  "$rule" >"$work/$(basename "$rule")"
out=$(unshare --mount --propagation private bash -c \
  'mount -t tmpfs qxrules /etc/udev/rules.d && mkdir -p /run/udev && mount -t tmpfs qxdb /run/udev &&
   cp "$1" /etc/udev/rules.d/ && udevadm test --action=add "$2"' \
  bash "$work/$(basename "$rule")" "$stand_in" 2>&1)
rc=$?
if [ $rc -ne 0 ]; then
  echo "$out" | tail -5
  skip "udevadm test cannot run here (exit $rc)"
fi
grep -q "$(basename "$rule")" <<<"$out" || { echo "$out" | tail -20; fail "udev did not read the rule"; }
grep -q "^TAGS=.*:uaccess:" <<<"$out" || { echo "$out" | tail -20; fail "the uaccess tag is not set"; }
grep -q "run: 'uaccess'" <<<"$out" || { echo "$out" | grep TAGS; fail "udev does not run uaccess for the tag this rule sets"; }
echo "udevadm test: uaccess runs for the tag the rule sets"
