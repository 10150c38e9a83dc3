#!/usr/bin/env python3
"""Times the converter against the floor of the same work done with standard tools.

For one archive, alternating in the same run:
  (a) the converter end to end, with every device address on the command line;
  (b) the floor: unzip of the archive, three sequential reads of unitpro.xef, a
      copy of it, and zip -1 -r of the folder (which then holds two copies of
      the project, as the converted one does).
Both run under /usr/bin/time -v in a fresh folder holding only the archive; the
files they write are flushed to disk before the next run starts. Prints the
median wall time of each, their ratio and the converter's peak memory.

usage: compare.py TREVANTA ARCHIVE.zef [--pairs N]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

ADDRESSES = [
    "-cpuip192.168.10.20", "-cpuindex1",
    "-cpuhvx6ip192.168.10.30", "-cpuhvx6drop1",
    "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop1",
    "-nom2hvx6ip192.168.10.32", "-nom2hvx6drop1",
]

FLOOR = """set -e
unzip -q BIG.zef -d BIG
for read in 1 2 3; do cat BIG/unitpro.xef > /dev/null; done
cp BIG/unitpro.xef BIG/orig_unitpro.xef
cd BIG && zip -q -1 -r ../BIG_MBP.zip .
"""


def timed(command, folder):
    """Runs `command` in `folder` under /usr/bin/time -v: (seconds, peak KiB)."""
    report = os.path.join(folder, "time.txt")
    subprocess.run(["sync"], check=True)
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, cwd=folder,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{command[0]} failed in {folder}: {result.stderr.decode(errors='replace')}")
    with open(report) as text:
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text.read()).group(1))
    return seconds, peak


def fresh(folder, archive):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copyfile(archive, os.path.join(folder, "BIG.zef"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("trevanta")
    parser.add_argument("archive")
    parser.add_argument("--pairs", type=int, default=5)
    args = parser.parse_args()
    trevanta = os.path.abspath(args.trevanta)
    work = os.path.join(os.path.dirname(os.path.abspath(args.archive)), "run")

    converter, floor, peaks = [], [], []
    for pair in range(args.pairs + 1):  # the first pair warms the caches up
        fresh(work, args.archive)
        seconds, peak = timed([trevanta, "BIG.zef"] + ADDRESSES, work)
        if pair > 0:
            converter.append(seconds)
            peaks.append(peak)
        fresh(work, args.archive)
        seconds, _ = timed(["bash", "-c", FLOOR], work)
        if pair > 0:
            floor.append(seconds)
    shutil.rmtree(work, ignore_errors=True)

    size = os.path.getsize(args.archive) / 1e6
    a, b = statistics.median(converter), statistics.median(floor)
    print(f"archive {args.archive} ({size:.1f} MB), {args.pairs} alternating pairs")
    print(f"  converter: median {a:.3f} s  (runs: {', '.join(f'{s:.3f}' for s in converter)})")
    print(f"  floor:     median {b:.3f} s  (runs: {', '.join(f'{s:.3f}' for s in floor)})")
    print(f"  ratio converter / floor: {a / b:.2f}")
    print(f"  converter peak memory: {max(peaks) / 1024:.1f} MB (max of the runs)")


if __name__ == "__main__":
    main()
