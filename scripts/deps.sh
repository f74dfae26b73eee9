#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (as root or via sudo).
set -euo pipefail
PKGS=(cmake g++ make qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
      libpugixml-dev libshp-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev locales
      libxml2-utils gdal-bin shapelib)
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
# A comma-decimal locale, so the tests can show that numbers ignore it.
if ! locale -a 2>/dev/null | grep -qi '^sv_SE.utf-\?8$'; then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO localedef -i sv_SE -f UTF-8 sv_SE.UTF-8 || echo "note: sv_SE.UTF-8 locale not generated"
fi
