#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once in a normal build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer; then runs every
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
