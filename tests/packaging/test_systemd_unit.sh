#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The recording service as an install lays it out, and the package scripts around it.
# Usage: test_systemd_unit.sh unit <build dir> <cmake>
#          the unit installed into a temporary root (prefixes /usr and /usr/local): systemd-analyze
#          verify says nothing (ExecStart's recorder, the man page and every key checked inside
#          that root), its sandbox scores at most 2.0 in systemd-analyze security, the hardening
#          options are there, its command line with the example settings runs the installed
#          recorder, and the install enables nothing.
#        test_systemd_unit.sh scripts <postinst> <prerm> <postrm>
#          the maintainer scripts with stand-ins for adduser, getent, udevadm and systemctl: the
#          user is made as the service needs it, systemd is reloaded and nothing enabled or
#          started, running recorders stop on removal and restart on an upgrade, and no failing
#          tool fails the install.
set -uo pipefail
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$1" = unit ]; then
  build=$2
  cmake=$3
  command -v systemd-analyze >/dev/null || fail "systemd-analyze is missing (package systemd)"
  # The system's own units, for the targets the unit is ordered after (sysinit.target, …).
  units=
  for d in /lib/systemd/system /usr/lib/systemd/system; do
    [ -f "$d/sysinit.target" ] && units=$d && break
  done
  [ -n "$units" ] || fail "no sysinit.target in /lib/systemd/system (package systemd)"
  serial=QX7360001
  for prefix in /usr /usr/local; do
    root=$work/root${prefix//\//-}
    DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
      || { cat "$work/install.log"; fail "cmake --install --prefix $prefix"; }
    unit=$root$prefix/lib/systemd/system/qx736-record@.service
    [ -f "$unit" ] || fail "not installed: $prefix/lib/systemd/system/qx736-record@.service"
    # Installed, not enabled: no link into a target, nothing under /etc.
    links=$(cd "$root" && find . \( -name '*.wants' -o -name '*.requires' -o -path ./etc \) -print)
    [ -z "$links" ] || fail "the install enables or configures something: $links"
    exec_start="ExecStart=$prefix/bin/qx736-cli --device %i record -o \${QX736_OUTPUT} \$QX736_OPTIONS"
    grep -qxF "$exec_start" "$unit" || { grep '^ExecStart' "$unit"; fail "expected $exec_start"; }

    mkdir -p "$root/lib/systemd"
    cp -a "$units" "$root/lib/systemd/system"
    out=$(cd "$work" && MANPATH=$root$prefix/share/man systemd-analyze verify --root="$root" \
      "qx736-record@$serial.service" 2>&1)
    rc=$?
    [ $rc -eq 0 ] && [ -z "$out" ] || { echo "$out"; fail "systemd-analyze verify (prefix $prefix, exit $rc)"; }
    echo "verify, prefix $prefix: clean"
  done

  unit=$work/root-usr/usr/lib/systemd/system/qx736-record@.service
  out=$(cd "$work" && systemd-analyze security --offline=yes --root="$work/root-usr" --threshold=20 \
    "qx736-record@$serial.service" 2>&1)
  rc=$?
  [ $rc -eq 0 ] || { echo "$out" | grep '✗'; echo "$out" | tail -1; fail "exposure above 2.0"; }
  echo "$out" | tail -1

  for want in 'User=qx736' 'Group=qx736' 'AssertPathExists=/etc/qx736/record-%i.conf' \
              'EnvironmentFile=/etc/qx736/record-%i.conf' 'Environment=QX736_OUTPUT=%S/qx736/%i' \
              'StateDirectory=qx736/%i' 'Restart=on-failure' 'RestartPreventExitStatus=2' \
              'KillSignal=SIGTERM' 'UMask=0027' \
              'DevicePolicy=closed' 'DeviceAllow=char-hidraw rw' 'NoNewPrivileges=yes' \
              'ProtectSystem=strict' 'ProtectHome=yes' 'PrivateTmp=yes' 'ProtectKernelTunables=yes' \
              'ProtectKernelModules=yes' 'ProtectKernelLogs=yes' 'ProtectControlGroups=yes' \
              'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6' 'RestrictNamespaces=yes' \
              'LockPersonality=yes' 'MemoryDenyWriteExecute=yes' 'SystemCallFilter=@system-service' \
              'CapabilityBoundingSet='; do
    grep -qxF "$want" "$unit" || fail "the unit lacks $want"
  done
  grep -q '^RestartSec=[1-9]' "$unit" || fail "the unit restarts without a pause"

  # The unit's command line as systemd builds it (${QX736_OUTPUT} one word, $QX736_OPTIONS
  # split at blanks) with the example settings, on the simulated meter of that serial.
  conf=$work/root-usr/usr/share/doc/qx736/examples/record-SERIAL.conf
  [ -f "$conf" ] || fail "no example settings in /usr/share/doc/qx736/examples"
  [ -f "$work/root-usr/usr/share/doc/qx736/examples/mqtt-credentials" ] || fail "no example credentials"
  options=$(sed -n 's/^QX736_OPTIONS=//p' "$conf")
  [ -n "$options" ] || fail "the example sets no QX736_OPTIONS"
  line=$(sed -n 's/^ExecStart=//p' "$unit")
  read -ra words <<<"${line//%i/$serial}"
  args=()
  for w in "${words[@]:1}"; do
    case $w in
      '${QX736_OUTPUT}') args+=("$work/out") ;;
      '$QX736_OPTIONS') read -ra more <<<"$options"; args+=("${more[@]}") ;;
      *) args+=("$w") ;;
    esac
  done
  mkdir -p "$work/home"
  out=$(cd "$work" && HOME=$work/home timeout 30 "$work/root-usr/usr/bin/qx736-cli" --simulate=$serial \
    "${args[@]}" --duration 1 2>&1)
  rc=$?
  [ $rc -eq 0 ] || { echo "$out"; fail "qx736-cli --simulate=$serial ${args[*]} --duration 1: exit $rc"; }
  ls "$work/out/$serial-"*.csv >/dev/null 2>&1 || { echo "$out"; fail "the recorder wrote no file"; }
  echo "the unit's command line with the example settings records"
  echo "1 passed, 0 failed"
  exit 0
fi

[ "$1" = scripts ] || fail "usage: $0 unit <build dir> <cmake> | scripts <postinst> <prerm> <postrm>"
postinst=$2
prerm=$3
postrm=$4
# Stand-ins that note their arguments; udevadm and systemd's tools fail, as they may on a
# system where udev or systemd does not run. getent knows the user or group named in $KNOWN.
mkdir -p "$work/bin"
for tool in adduser deluser udevadm systemctl deb-systemd-invoke; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
done
echo 'exit 1' >>"$work/bin/udevadm"
echo 'exit 1' >>"$work/bin/systemctl"
echo 'exit 1' >>"$work/bin/deb-systemd-invoke"
printf '#!/bin/sh\ncase " $KNOWN " in *" $1:$2 "*) echo "$2:x:999:";; *) exit 2;; esac\n' >"$work/bin/getent"
chmod +x "$work/bin/"*

# systemd runs where /run/systemd/system exists: a private /run shows it to the script alone.
systemd_runs=0
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  systemd_runs=1
fi
run() { # script, known names, the script's arguments
  local script=$1 known=$2
  shift 2
  rm -f "$work/calls"
  if [ $systemd_runs -eq 1 ]; then
    KNOWN=$known PATH=$work/bin:$PATH unshare --mount --propagation private sh -c \
      'mount -t tmpfs qxrun /run && mkdir -p /run/systemd/system && exec sh "$@"' sh "$script" "$@"
  else
    KNOWN=$known PATH=$work/bin:$PATH sh "$script" "$@"
  fi
  rc=$?
  [ $rc -eq 0 ] || fail "$(basename "$script") $* exits $rc when udevadm and systemctl fail"
  touch "$work/calls"
}
reload='systemctl --system daemon-reload'
create='adduser --quiet --system --group --no-create-home --home /nonexistent --gecos QX736 recording service qx736'
join='adduser --quiet qx736 plugdev'

# known names | what postinst configure must call to make the user
cases=(
  "|$create"
  "group:qx736|${create/--group/--ingroup qx736}"
  "passwd:qx736 group:qx736|"
)
for c in "${cases[@]}"; do
  known=${c%%|*}
  want=${c#*|}
  run "$postinst" "$known" configure
  made=$(grep '^adduser --quiet --system' "$work/calls")
  [ "$made" = "$want" ] || fail "postinst with ${known:-no user}: made ${made:-no user}, expected ${want:-none}"
  grep -qxF "$join" "$work/calls" || fail "postinst does not add qx736 to plugdev"
done
echo "postinst: the user qx736, in plugdev"

# script and arguments | what it asks of systemd, where systemd runs
stop="deb-systemd-invoke stop qx736-record@*.service"
restart="deb-systemd-invoke try-restart qx736-record@*.service"
cases=(
  "postinst configure|$reload"
  "postinst configure 3.2.0.0|$reload;$restart"
  "prerm remove|$stop"
  "prerm upgrade 3.4.0.0|"
  "postrm remove|$reload"
  "postrm purge|"
)
for c in "${cases[@]}"; do
  read -ra words <<<"${c%%|*}"
  script=${words[0]}
  want=${c#*|}
  [ $systemd_runs -eq 1 ] || want=
  run "${!script}" "passwd:qx736 group:qx736" "${words[@]:1}"
  asked=$(grep '^systemctl\|^deb-systemd-invoke' "$work/calls" | paste -sd ';')
  [ "$asked" = "$want" ] || fail "${c%%|*} asks systemd: ${asked:-nothing}, expected ${want:-nothing}"
  grep -q '^adduser .*--system\|deluser' "$work/calls" && [ "${words[1]}" != configure ] \
    && fail "${c%%|*} touches the user"
done
if [ $systemd_runs -eq 1 ]; then
  echo "systemd reloaded after install and removal, recorders stopped on removal and restarted on an upgrade, nothing enabled or started"
else
  echo "nothing enabled or started (not root: the reload itself was not seen)"
fi
echo "1 passed, 0 failed"
