#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private mosquitto broker for the tests, on 127.0.0.1 at a free port, with a config of
# its own in DIR; nothing of the machine's own broker is used or touched.
#   broker.sh start DIR [USER PASSWORD]   start it (again on the same port when DIR has one);
#                                         with USER and PASSWORD only that login is let in
#   broker.sh start-tls DIR               the same over TLS, with a CA of its own made in DIR
#                                         (DIR/ca.crt) and a certificate for "localhost"
#   broker.sh stop DIR                    stop it (it saves its sessions first)
# DIR/port holds the port, DIR/url the address the recorder takes.
set -euo pipefail
what=${1:?start or stop}; dir=${2:?folder}
need() { command -v "$1" >/dev/null 2>&1 || { echo "broker.sh: $1 is missing: install the Debian package $2" >&2; exit 1; }; }
need mosquitto mosquitto

stop() {
  [ -f "$dir/pid" ] || return 0
  local pid; pid=$(cat "$dir/pid")
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/pid"
}

# A CA and the broker's certificate it signed, for "localhost" only.
make_certificates() {
  need openssl openssl
  [ -s "$dir/server.crt" ] && return 0
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=QX736 test CA" \
    -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' > "$dir/server.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 2 -extfile "$dir/server.ext" -out "$dir/server.crt" 2>/dev/null
}

tls=0
case $what in
start-tls) tls=1; what=start ;;
esac
case $what in
stop) stop ;;
start)
  mkdir -p "$dir"
  [ $tls -eq 0 ] || make_certificates
  stop
  if [ ! -s "$dir/port" ]; then
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' > "$dir/port"
  fi
  port=$(cat "$dir/port")
  {
    echo "listener $port 127.0.0.1"
    if [ $tls -eq 1 ]; then
      echo "cafile $dir/ca.crt"
      echo "certfile $dir/server.crt"
      echo "keyfile $dir/server.key"
    fi
    # Started as root, mosquitto would become the user "mosquitto" and lose its own folder.
    echo "user $(id -un)"
    echo "persistence true"
    echo "persistence_location $dir/"
    echo "log_dest file $dir/broker.log"
    echo "log_type error"
    echo "log_type warning"
    echo "log_type notice"
    if [ $# -ge 4 ]; then
      need mosquitto_passwd mosquitto
      rm -f "$dir/passwords"
      mosquitto_passwd -b -c "$dir/passwords" "$3" "$4"
      echo "allow_anonymous false"
      echo "password_file $dir/passwords"
    else
      echo "allow_anonymous true"
    fi
  } > "$dir/mosquitto.conf"
  chmod 600 "$dir/mosquitto.conf" "$dir/passwords" 2>/dev/null || true
  mosquitto -c "$dir/mosquitto.conf" >> "$dir/broker.out" 2>&1 &
  echo $! > "$dir/pid"
  if [ $tls -eq 1 ]; then echo "mqtts://localhost:$port"; else echo "mqtt://127.0.0.1:$port"; fi > "$dir/url"
  # Ready once it takes connections.
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then exit 0; fi
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
    sleep 0.05
  done
  echo "broker.sh: mosquitto did not start on port $port:" >&2
  cat "$dir/broker.out" "$dir/broker.log" >&2 2>/dev/null || true
  exit 1 ;;
*) echo "broker.sh: start, start-tls or stop" >&2; exit 2 ;;
esac
