#!/usr/bin/env bash
# Runs the fuzz campaigns: scripts/fuzz.sh [SECONDS] [TARGET...]
# Each target (default: all) runs for SECONDS (default 300) on one core,
# growing its corpus in build-fuzz/corpus/TARGET from its seeds, with
# AddressSanitizer and UndefinedBehaviorSanitizer, a 10 s limit per input
# and a 2 GB memory limit. The report gives the executions and the findings
# of each target; a finding's input is kept in build-fuzz/findings/TARGET
# (reproduce it with build-fuzz/fuzz/TARGET FILE). Exit status 1 when
# anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON -DBUILD_BENCHMARKS=OFF

seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scanner_fuzz conversion_fuzz proxy_reply_fuzz)

status=0
report=()
for target in "${targets[@]}"; do
  # Absolute names: the targets work in temporary folders of their own.
  corpus=$PWD/build-fuzz/corpus/$target
  findings=$PWD/build-fuzz/findings/$target
  log=$PWD/build-fuzz/findings/$target.log
  mkdir -p "$corpus" "$findings"
  inputs=("$corpus" "$PWD/build-fuzz/fuzz/seeds/$target")
  [ -d "fuzz/regressions/$target" ] && inputs+=("$PWD/fuzz/regressions/$target")
  # The proxy's stream may hold a reply of the largest frame (65541 bytes);
  # the scanner's inputs are a few lines, longer than most lines of a project.
  options=()
  [ "$target" != proxy_reply_fuzz ] || options+=(-max_len=70000)
  [ "$target" != scanner_fuzz ] || options+=(-max_len=4096)
  echo "Fuzzing $target for $seconds s (log: $log)"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" "${inputs[@]}" \
    >"$log" 2>&1 || true
  executions=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
  found=$(find "$findings" -type f | wc -l)
  [ "$found" -eq 0 ] || status=1
  report+=("$(printf '%-18s %12s executions %4d findings' "$target" "${executions:-?}" "$found")")
done
echo
printf '%s\n' "${report[@]}"
exit "$status"
