#!/usr/bin/env bash
# Builds and runs the micro benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
for bench in build/tests/*_bench; do "$bench"; done
