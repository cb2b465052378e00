#!/usr/bin/env bash
# Installs every Debian package the build and the tests need; a no-op when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format locales
  qt6-base-dev qt6-charts-dev qt6-serialport-dev qt6-declarative-dev
  libpugixml-dev zlib1g-dev libnl-route-3-dev
  libgtest-dev libgmock-dev libssl-dev
  clang libclang-rt-14-dev lld
  # Text in offscreen windows and their screenshots.
  fontconfig fonts-dejavu-core
  # Reads the written PDF reports back in the tests (pdftotext).
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests also run under a German locale to catch locale leaks.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
