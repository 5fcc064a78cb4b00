#!/bin/sh
# Installs every Debian package the engine, its tests and its fixture tools need.
# Does nothing (and needs no network) when all of them are already present.
set -eu

PACKAGES="build-essential cmake ninja-build ccache pkg-config \
libsdl1.2-dev libx11-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libopenal-dev \
libogg-dev libvorbis-dev libtheora-dev liblua5.1-0-dev libjpeg62-turbo-dev \
libgtest-dev libgmock-dev libbenchmark-dev \
xvfb xauth xdotool imagemagick fonts-dejavu-core povray sox vorbis-tools ffmpeg espeak-ng \
clang llvm lld libclang-rt-14-dev python3 python3-numpy python3-crcmod ngircd"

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
# The chat tests start an IRC server of their own on port 6667: the
# package's system service must not take the port. Services stay stopped
# during the install (unless the machine already says so) and that one is
# stopped and disabled afterwards.
own_policy=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod +x /usr/sbin/policy-rc.d
    own_policy=1
fi
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing || status=$?
[ -n "$own_policy" ] && $SUDO rm -f /usr/sbin/policy-rc.d
if command -v systemctl >/dev/null 2>&1; then
    $SUDO systemctl disable --now ngircd >/dev/null 2>&1 || true
fi
if [ -x /etc/init.d/ngircd ]; then
    $SUDO /etc/init.d/ngircd stop >/dev/null 2>&1 || true
fi
exit "${status:-0}"
