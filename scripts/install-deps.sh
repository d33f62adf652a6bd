#!/usr/bin/env bash
# Installs every Debian 12 package Tonewright needs to build, test and run.
# Only missing packages are installed; runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-multimedia-dev libqt6svg6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-dejavu-core xvfb xauth imagemagick xdotool
  portaudio19-dev librtmidi-dev libfluidsynth-dev fluidsynth timgm6mb-soundfont
  librubberband-dev libsoxr-dev libsamplerate0-dev libsndfile1-dev libflac-dev libvorbis-dev sox libsox-fmt-mp3
  libebur128-dev rubberband-cli
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
  clang libclang-rt-14-dev clang-tidy clang-format ccache python3
  pulseaudio libasound2-plugins
  liblilv-dev lv2-dev lilv-utils swh-lv2 x42-plugins
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${SUDO[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
