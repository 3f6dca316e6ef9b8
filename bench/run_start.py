#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What ./run adds to the start of QUENDAR when nothing has to be built:
`./run --version` against `build/default/quendar --version` started
directly, each run many times in turn; the medians, the difference and
their ratio.

usage: bench/run_start.py [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def once(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    args = parser.parse_args()
    run = [os.path.join(REPO, "run"), "--version"]
    direct = [os.path.join(REPO, "build", "default", "quendar"), "--version"]
    # A first ./run builds what needs building, so that every timed one takes the fast path.
    subprocess.run(run, stdout=subprocess.DEVNULL, check=True)
    times = {"run": [], "direct": []}
    for _ in range(args.runs):
        times["run"].append(once(run))
        times["direct"].append(once(direct))
    run_ms = statistics.median(times["run"]) * 1000
    direct_ms = statistics.median(times["direct"]) * 1000
    print(f"quendar --version started directly: {direct_ms:.2f} ms (median of {args.runs})")
    print(f"./run --version:                    {run_ms:.2f} ms")
    print(f"./run's own part: {run_ms - direct_ms:.2f} ms, ratio {run_ms / direct_ms:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
