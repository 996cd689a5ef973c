#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pellora need.
# Run as root (or through sudo); packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libopencv-dev
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei
  libexif-dev libjpeg-dev libwebp-dev libsdl2-dev libglib2.0-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick xclip
  ffmpeg locales
  python3
  dpkg-dev desktop-file-utils lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
