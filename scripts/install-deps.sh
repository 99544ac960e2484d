#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-pdf-dev qt6-multimedia-dev
  libgl-dev qt6-l10n-tools
  libzip-dev zipcmp zipmerge ziptool libpugixml-dev libsodium-dev zlib1g-dev libcurl4-openssl-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-contrib
  libreoffice-writer-nogui libreoffice-math-nogui poppler-utils fonts-noto-cjk
  cups printer-driver-cups-pdf libcups2-dev
  clang libclang-rt-14-dev python3-docx vsftpd openssl
  xvfb openbox xdotool imagemagick
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
# The distribution's PostgreSQL service is not used: the tests start a private cluster.
