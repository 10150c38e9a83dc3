#!/usr/bin/env bash
# The converter's benchmark: builds a 10 MB and a 100 MB synthetic project and
# times the converter against the floor of the same work done with standard
# tools (see bench/compare.py). usage: bench/run.sh [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-5}
scripts/setup.sh
scripts/build.sh build
mkdir -p scratch/bench
echo "load before: $(uptime)"
for size in 10 100; do
  archive=scratch/bench/p$size/BIG.zef
  [ -f "$archive" ] || python3 bench/make_project.py "$size" "$archive"
  python3 bench/compare.py build/trevanta "$archive" --pairs "$pairs"
done
echo "load after: $(uptime)"
