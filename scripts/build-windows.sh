#!/usr/bin/env bash
# Builds trevanta.exe and quennit.exe for 64-bit Windows into dist/windows/:
# statically linked console programs, each one file to copy to an
# engineering station.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-windows --target trevanta quennit -j "$(nproc)"
mkdir -p dist/windows
for program in trevanta quennit; do
  x86_64-w64-mingw32-strip -o "dist/windows/$program.exe" "build-windows/$program.exe"
done
ls -l dist/windows
