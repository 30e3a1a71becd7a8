#!/bin/sh
# Installs the Debian packages the build and the tests need (missing ones only)
# and builds everything into build/.
set -e
packages="cmake make g++ clang libclang-rt-dev nasm binutils googletest libgtest-dev
          libunicorn-dev pkg-config libncurses-dev dosbox tmux mtools zip unzip"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)"
