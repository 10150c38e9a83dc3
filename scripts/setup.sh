#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the example need:
# the Windows cross-compiler, its zlib and wine among them, and what fetches
# and unpacks Debian's libzip source for the Windows build
# (scripts/libzip-source.sh), and Chromium for the review report's browser test.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libzip-dev zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pymodbus python3-serial python3-serial-asyncio
  libxml2-utils
  time zip unzip
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 dpkg-dev
  clang libclang-rt-dev
  chromium
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
