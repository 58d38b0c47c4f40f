# SPDX-License-Identifier: MIT
"""corvane.pandas.compute against corvane.compute_many on the same columns: time and memory.

    python3 python/bench/pandas_compute.py [--rows N] [--rounds R]

A DataFrame of N realistic rows (float64 weights, int64 integers, as pandas reads a CSV) and
an id column; each round times compute_many on its five columns, then pandas.compute on the
frame, at threads=1 and threads=4, in turns; the medians are shown, with their ratio. Memory
is the peak that tracemalloc sees during one call (numpy reports its buffers to it), beyond
the inputs, per row. Also the fixed cost of one call on one row, which is the binding's
share (pybind11 here) of a call on many.
"""

from __future__ import annotations

import argparse
import statistics
import time
import tracemalloc

import numpy as np
import pandas as pd

import corvane
import corvane.pandas


def frame(n: int) -> pd.DataFrame:
    g = np.random.default_rng(1)
    height = g.integers(140, 201, n)
    bmi = g.uniform(17, 35, n)
    return pd.DataFrame({
        "id": np.arange(n),
        "weight": np.round(bmi * (height / 100) ** 2, 1),
        "height": height,
        "age": g.integers(18, 90, n),
        "adc": g.integers(300, 800, n),
        "sex": g.integers(1, 3, n),
    })


def seconds(function) -> float:
    start = time.perf_counter()
    function()
    return time.perf_counter() - start


def peak(function) -> int:
    tracemalloc.start()
    try:
        function()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=2_000_000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    df = frame(args.rows)
    columns = [df[name].to_numpy() for name in corvane.INPUTS]
    print(f"pandas {pd.__version__}, numpy {np.__version__}, {args.rows:,} rows, medians of "
          f"{args.rounds} rounds")
    for threads in (1, 4):
        many = lambda: corvane.compute_many(*columns, threads=threads)  # noqa: E731
        frame_call = lambda: corvane.pandas.compute(df, threads=threads)  # noqa: E731
        times = {"many": [], "pandas": []}
        for _ in range(args.rounds):
            times["many"].append(seconds(many))
            times["pandas"].append(seconds(frame_call))
        m, p = (statistics.median(times[k]) for k in ("many", "pandas"))
        print(f"threads={threads}: compute_many {m * 1000:.1f} ms, pandas.compute "
              f"{p * 1000:.1f} ms, ratio {p / m:.2f}")
    many_bytes = peak(lambda: corvane.compute_many(*columns))
    pandas_bytes = peak(lambda: corvane.pandas.compute(df))
    print(f"peak memory beyond the inputs: compute_many {many_bytes / args.rows:.0f} bytes a row, "
          f"pandas.compute {pandas_bytes / args.rows:.0f} bytes a row")

    one = [c[:1] for c in columns]
    calls = 20_000
    start = time.perf_counter()
    for _ in range(calls):
        corvane.compute_many(*one)
    fixed = (time.perf_counter() - start) / calls
    print(f"compute_many on one row: {fixed * 1e6:.1f} us a call")


if __name__ == "__main__":
    main()
