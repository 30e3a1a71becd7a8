#!/bin/sh
# Installs the Debian packages the build and the tests need (missing ones only),
# the node packages of package-lock.json (DOSBox-X for the cross-checks and the
# browser page, puppeteer-core for the browser test) when
# node_modules is missing or older than the lock file, and builds everything
# into build/.
set -e
packages="cmake make g++ clang libclang-rt-dev nasm binutils googletest libgtest-dev
          libunicorn-dev pkg-config libncurses-dev dosbox qemu-system-x86 tmux mtools zip unzip
          chromium clang-format git"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node.js and npm count as present when the commands are there: a machine may
# have them from another source, whose nodejs package conflicts with Debian's npm.
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
fi
root=$(cd "$(dirname "$0")/.." && pwd)
# npm ci leaves its own copy of the lock file in node_modules. A node_modules
# that is a link to another tree's install is left alone: npm ci would empty
# the folder it points to (and a fresh clone's lock file is always "newer").
if [ -L "$root/node_modules" ]; then
    echo "node_modules links to $(readlink "$root/node_modules"): npm ci left out"
elif [ ! -f "$root/node_modules/.package-lock.json" ] ||
   [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
    (cd "$root" && npm ci --ignore-scripts --no-audit --no-fund)
fi
# WARNINGS_AS_ERRORS=ON in the environment (CI sets it) fails the build on any warning.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS="${WARNINGS_AS_ERRORS:-OFF}"
cmake --build "$root/build" -j"$(nproc)"
