#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once in a normal build,
# once under AddressSanitizer and UndefinedBehaviorSanitizer, and once
# cross-compiled for Windows and run under wine (with the Windows proxy
# reader's files compared with those of the normal build); it also runs every
# fuzz target once over its seeds and regression inputs (the campaigns are
# scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

scripts/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$(nproc)")

scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_BENCHMARKS=OFF
(cd build-fuzz && ctest --output-on-failure -j "$(nproc)")

scripts/build.sh build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DPOSIX_BUILD_DIR="$PWD/build"
(cd build-windows && ctest --output-on-failure -j "$(nproc)")
# The wine server of the tests' prefix ends by itself; wait for it.
WINEPREFIX="$PWD/build-windows/wine" wineserver -w
