#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Many meters, one broker: N recorders (default 16), each a simulated meter of its own
# serial sampled every 0.2 s, publish to one private mosquitto for S seconds (default 60).
# Per recorder: CPU as a share of one core, peak resident memory; for all: the time from
# a sample's frame to the subscriber (median, p99, max) and the samples lost.
# Usage: bench/many_meters.sh [seconds] [recorders]   (build first; needs mosquitto, mosquitto-clients)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cli=${QX_BUILD_DIR:-$root/build}/qx736-cli
secs=${1:-60}
count=${2:-16}
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
pids=()
sub=""
for tool in mosquitto_sub:mosquitto-clients; do
  command -v "${tool%%:*}" >/dev/null || { echo "${tool%%:*} is missing: install the Debian package ${tool#*:}" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "build first: $cli is missing" >&2; exit 1; }

stop() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "$sub" ] && kill "$sub" 2>/dev/null || true
  "$root/tests/support/broker.sh" stop "$work/broker" || true
}
trap 'stop; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

"$root/tests/support/broker.sh" start "$work/broker"
url=$(cat "$work/broker/url")
port=$(cat "$work/broker/port")
mosquitto_sub -h 127.0.0.1 -p "$port" -q 1 -t 'qx736/+/state' -F '%U %p' > "$work/received" &
sub=$!
sleep 0.5

for i in $(seq "$count"); do
  serial=$(printf 'QX7369%03d' "$i")
  env TZ=UTC "$cli" --simulate="$serial" record -o "$work/out-$i" --interval 0.2 --duration "$secs" --mqtt "$url" \
    2> "$work/log-$i" &
  pids+=($!)
done

# Peak resident memory, sampled each second while they run (VmHWM as well, read last).
declare -A peak
declare -A ticks
while :; do
  alive=0
  for p in "${pids[@]}"; do
    [ -r /proc/"$p"/status ] || continue
    alive=1
    hwm=$(awk '/^VmHWM:/ {print $2}' /proc/"$p"/status 2>/dev/null || echo 0)
    [ -n "$hwm" ] && [ "$hwm" -gt "${peak[$p]:-0}" ] && peak[$p]=$hwm
    t=$(awk '{print $14+$15}' /proc/"$p"/stat 2>/dev/null || echo 0)
    [ -n "$t" ] && ticks[$p]=$t
  done
  [ $alive -eq 1 ] || break
  sleep 0.5
done
for p in "${pids[@]}"; do wait "$p" || echo "recorder $p exited with $?" >&2; done
sleep 1
kill "$sub" 2>/dev/null || true
wait "$sub" 2>/dev/null || true
sub=""

printf '%s recorders, %s s, interval 0.2 s\n' "$count" "$secs"
printf '%-10s %8s %10s\n' recorder 'CPU %' 'peak RSS'
i=0
for p in "${pids[@]}"; do
  i=$((i + 1))
  awk -v t="${ticks[$p]:-0}" -v hz="$hz" -v s="$secs" -v kb="${peak[$p]:-0}" -v n="$i" \
    'BEGIN { printf "%-10s %7.2f%% %7.1f MB\n", n, 100 * t / hz / s, kb / 1024 }'
done
/usr/bin/python3 - "$work" "$count" <<'PY'
import json, sys, datetime, statistics, glob, os
work, count = sys.argv[1], int(sys.argv[2])
lat, seen = [], {}
for line in open(os.path.join(work, "received")):
    stamp, _, payload = line.partition(" ")
    o = json.loads(payload)
    sent = datetime.datetime.fromisoformat(o["time"]).timestamp()
    lat.append((float(stamp) - sent) * 1000)
    seen.setdefault(o["serial"], set()).add(o["sample"])
lines = 0
for f in glob.glob(os.path.join(work, "out-*", "*.csv")):
    lines += sum(1 for _ in open(f)) - 1
got = sum(len(s) for s in seen.values())
lost = sum(max(s) - len(s) for s in seen.values()) + (count - len(seen)) * 0
lat.sort()
p = lambda q: lat[min(len(lat) - 1, int(q * len(lat)))]
print(f"states received {got} (files hold {lines} samples), lost {lost + max(0, lines - got)}")
print(f"frame -> subscriber: median {statistics.median(lat):.2f} ms, p99 {p(0.99):.2f} ms, max {lat[-1]:.2f} ms")
PY
