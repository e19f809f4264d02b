#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git mold
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev qt6-multimedia-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-image-formats-plugins qt6-translations-l10n
  qt6-l10n-tools libqt6opengl6-dev
  qcoro-qt6-dev nlohmann-json3-dev
  libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool
  qtkeychain-qt6-dev gnome-keyring dbus dbus-x11 libsecret-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libgl1-mesa-dev libxkbcommon-dev
  fonts-roboto fonts-noto-color-emoji fonts-material-design-icons-iconfont
  postgresql
  clang libclang-rt-14-dev
  python3 python3-openpyxl python3-docx poppler-utils
  fonts-urw-base35 libreoffice-calc-nogui libreoffice-writer-nogui
  xvfb xauth
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The machine may carry its own Node.js build (which bundles npm); only add Debian's when none is there.
if ! command -v npm >/dev/null 2>&1; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
