# SPDX-License-Identifier: MIT
"""Rows per second of corvane.compute_many on one core, against a Python loop calling
corvane.compute over the same rows, measured in turns in one run.

    PYTHONPATH=build/python/python /usr/bin/python3 python/bench/compute_many.py [--rows N]

The process is pinned to one core. Each round times compute_many over ROWS rows (float64
weights, int64 integers, as pandas reads them; then int32 integers) and the loop over a
slice of the same rows; the medians of the rounds are shown.
"""

from __future__ import annotations

import argparse
import os
import statistics
import time

import numpy as np

import corvane


def measurements(n: int):
    # Realistic bodies: every row accepted, so both sides do the whole work.
    g = np.random.default_rng(1)
    height = g.integers(140, 201, n)
    bmi = g.uniform(17, 35, n)
    weight = np.round(bmi * (height / 100) ** 2, 1)
    return (weight, height, g.integers(18, 90, n), g.integers(300, 800, n), g.integers(1, 3, n))


def timed(function) -> float:
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=4_000_000)
    parser.add_argument("--loop-rows", type=int, default=50_000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})

    rows = measurements(args.rows)
    rows32 = (rows[0],) + tuple(c.astype(np.int32) for c in rows[1:])
    loop_rows = list(zip(*(c[:args.loop_rows].tolist() for c in rows)))

    def loop() -> None:
        for row in loop_rows:
            corvane.compute(*row)

    many, many32, looped = [], [], []
    for _ in range(args.rounds):
        many.append(args.rows / timed(lambda: corvane.compute_many(*rows)))
        looped.append(args.loop_rows / timed(loop))
        many32.append(args.rows / timed(lambda: corvane.compute_many(*rows32)))
    many_rate = statistics.median(many)
    many32_rate = statistics.median(many32)
    loop_rate = statistics.median(looped)
    print(f"one core, medians of {args.rounds} rounds")
    print(f"compute_many, int64 columns: {many_rate / 1e6:8.2f} M rows/s")
    print(f"compute_many, int32 columns: {many32_rate / 1e6:8.2f} M rows/s")
    print(f"Python loop over compute:    {loop_rate / 1e6:8.3f} M rows/s "
          f"({1e6 / loop_rate:.2f} us a row)")
    print(f"compute_many / loop:         {many_rate / loop_rate:8.1f} x")


if __name__ == "__main__":
    main()
