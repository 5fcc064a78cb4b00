#!/bin/sh
# Installs every Debian package the engine, its tests and its fixture tools need.
# Does nothing (and needs no network) when all of them are already present.
set -eu

PACKAGES="build-essential cmake ninja-build ccache pkg-config \
libsdl1.2-dev libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libopenal-dev \
libogg-dev libvorbis-dev libtheora-dev liblua5.1-0-dev libjpeg62-turbo-dev \
libgtest-dev libgmock-dev libbenchmark-dev \
xvfb xauth xdotool imagemagick fonts-dejavu-core povray sox vorbis-tools ffmpeg espeak-ng \
clang llvm lld libclang-rt-14-dev python3 python3-numpy python3-crcmod"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" != 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
