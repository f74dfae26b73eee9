#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (as root or via sudo).
set -euo pipefail
PKGS=(cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
      libpugixml-dev libshp-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
