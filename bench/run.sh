#!/usr/bin/env bash
# The converter's benchmark: builds a 10 MB and a 100 MB synthetic project and
# times the converter against the floor of the same work done with standard
# tools (see bench/compare.py). usage: bench/run.sh [--busy] [PAIRS]
# With --busy, one core is kept busy for the whole measurement by a process
# of its own (a shell loop that only spins), as another program on the
# station would.
set -euo pipefail
cd "$(dirname "$0")/.."
busy=false
if [ "${1:-}" = --busy ]; then
  busy=true
  shift
fi
pairs=${1:-5}
scripts/setup.sh
scripts/build.sh build
mkdir -p scratch/bench
for size in 10 100; do
  archive=scratch/bench/p$size/BIG.zef
  [ -f "$archive" ] || python3 bench/make_project.py "$size" "$archive"
done
if $busy; then
  bash -c 'while :; do :; done' &
  spinner=$!
  trap 'kill "$spinner"' EXIT
  echo "one core kept busy by process $spinner"
fi
echo "load before: $(uptime)"
for size in 10 100; do
  python3 bench/compare.py build/trevanta "scratch/bench/p$size/BIG.zef" --pairs "$pairs"
done
echo "load after: $(uptime)"
