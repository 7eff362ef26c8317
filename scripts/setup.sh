#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what QX736 needs (only what is missing), then configures and builds it.
# Used by ./run.sh, ./test.sh and CI; safe to run again.
#   QX_SANITIZE=1      build with AddressSanitizer and UndefinedBehaviorSanitizer
#   QX_BENCHMARKS=OFF  leave the benchmarks out
#   QX_FUZZ=1          also install clang and its fuzzer runtime (fuzz/run.sh builds the targets)
#   --packages-only    install what is missing and stop there
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QX_BUILD_DIR:-$root/build}

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libqt6opengl6-dev qt6-qpa-plugins qt6-translations-l10n
  qt6-l10n-tools qt6-tools-dev
  libqcustomplot-dev libhidapi-dev libbenchmark-dev zlib1g-dev libxlsxwriter-dev
  qt6-multimedia-dev dbus-daemon
  python3 python3-openpyxl python3-pandas
  xvfb xauth fonts-dejavu-core poppler-utils
  dpkg-dev file desktop-file-utils tzdata
  lintian appstream man-db bash-completion udev util-linux shared-mime-info libglib2.0-bin
  libmosquitto-dev mosquitto mosquitto-clients openssl
  systemd
)
[ "${QX_FUZZ:-0}" = "1" ] && packages+=(clang llvm libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--packages-only" ] && exit 0

cmake_args=(-S "$root" -B "$build" -G Ninja)
[ "${QX_SANITIZE:-0}" = "1" ] && cmake_args+=(-DQX_SANITIZE=ON)
[ -n "${QX_BENCHMARKS:-}" ] && cmake_args+=(-DQX_BENCHMARKS="$QX_BENCHMARKS")
cmake "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
