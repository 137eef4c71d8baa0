#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: asks apt only for what is missing, and updates the package
# lists once, only when something has to be installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-multimedia-dev libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  # the camera: Qt Multimedia's GStreamer backend with the video4linux source
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-translations-l10n qt6-qpa-plugins
  libsodium-dev libxlsxwriter-dev libfreexl-dev mdbtools-dev libquazip1-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql postgresql-contrib sqlite3 libsqlite3-dev
  # the PostgreSQL backup and restore: pg_dump and pg_restore
  postgresql-client
  fonts-noto-cjk unicode-data python3
  # the public catalogue's hold on the X11 desktop
  libxcb1-dev
  # paper: a CJK font that gives PDFs a true text layer, one for rare
  # characters of names, and the PDF reader the tests check them with
  fonts-wqy-zenhei fonts-hanazono poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
