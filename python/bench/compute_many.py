# SPDX-License-Identifier: MIT
"""Rows per second of corvane.compute_many on one core, against a Python loop calling
corvane.compute over the same rows, measured in turns in one run.

    PYTHONPATH=build/python/python /usr/bin/python3 python/bench/compute_many.py [--rows N]

compute_many runs with threads=1. Each round times compute_many over ROWS rows (float64
weights, int64 integers, as pandas reads them), the loop over a slice of the same rows, then
compute_many with int32 integers, into fresh arrays and then into the arrays of an earlier call
through out= (whose pages are already mapped); the medians of the rounds are shown. The rates are per
second of the process's CPU time, which on a shared machine leaves out the time other
processes take the core; beside them, the rate in user time only (the kernel's share is
mostly the zeroing of the fresh pages of the result arrays) and the wall-clock rate.
"""

from __future__ import annotations

import argparse
import resource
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


def timed(function) -> tuple[float, float, float]:
    """(CPU seconds, user-time seconds, wall seconds) of one call."""
    before, wall = resource.getrusage(resource.RUSAGE_SELF), time.perf_counter()
    function()
    after = resource.getrusage(resource.RUSAGE_SELF)
    user = after.ru_utime - before.ru_utime
    return user + after.ru_stime - before.ru_stime, user, time.perf_counter() - wall


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=4_000_000)
    parser.add_argument("--loop-rows", type=int, default=50_000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    rows = measurements(args.rows)
    rows32 = (rows[0],) + tuple(c.astype(np.int32) for c in rows[1:])
    loop_rows = list(zip(*(c[:args.loop_rows].tolist() for c in rows)))

    def loop() -> None:
        for row in loop_rows:
            corvane.compute(*row)

    reused = corvane.compute_many(*rows32)
    samples = {"many": [], "loop": [], "many32": [], "out32": []}
    for _ in range(args.rounds):
        samples["many"].append(timed(lambda: corvane.compute_many(*rows)))
        samples["loop"].append(timed(loop))
        samples["many32"].append(timed(lambda: corvane.compute_many(*rows32)))
        samples["out32"].append(timed(lambda: corvane.compute_many(*rows32, out=reused)))

    def rate(key: str, count: int, which: int) -> float:
        return count / statistics.median(s[which] for s in samples[key])

    print(f"threads=1, medians of {args.rounds} rounds; rows per second of CPU time "
          f"(of user time; of wall-clock time)")
    for label, key, count in (("compute_many, int64 columns", "many", args.rows),
                              ("compute_many, int32 columns", "many32", args.rows),
                              ("compute_many, int32 columns, out=", "out32", args.rows),
                              ("Python loop calling compute", "loop", args.loop_rows)):
        rates = [f"{rate(key, count, i) / 1e6:.3f} M" for i in range(3)]
        print(f"{label}: {rates[0]:>9} ({rates[1]}; {rates[2]})")
    ratios = [rate("many", args.rows, i) / rate("loop", args.loop_rows, i) for i in range(3)]
    print(f"compute_many / loop: {ratios[0]:.1f} x ({ratios[1]:.1f} x; {ratios[2]:.1f} x)")

if __name__ == "__main__":
    main()
