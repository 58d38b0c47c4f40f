# SPDX-License-Identifier: MIT
"""Recompute a partitioned CSV data set of measurements on a Dask cluster.

    python3 dask_recompute.py 'measurements/part-*.csv' results/ [--workers 4]

Every input file is one partition; each needs the columns weight, height, age, adc and sex
(other columns are carried through). The results are written to results/part-N.csv, one file
per partition, in the order of the inputs: the input columns, then the sixteen results,
obesity_level and status (0: computed; otherwise the rejection bits, with empty results).

The cluster here is a LocalCluster of worker processes on this machine, reachable on
127.0.0.1 only; on a real cluster, pass the scheduler's address to Client instead and keep
the rest.
"""

from __future__ import annotations

import argparse
import sys

import dask.dataframe as dd
import pandas as pd
from dask.distributed import Client, LocalCluster

import corvane
import corvane.pandas


def recompute(inputs: str, output: str, client: Client) -> int:
    # round_trip: the default float parser of pandas before 3 may miss the nearest double by
    # one unit in the last place, and the results depend on every bit of the weight.
    exact = {} if int(pd.__version__.split(".")[0]) >= 3 else {"float_precision": "round_trip"}
    frame = dd.read_csv(inputs, blocksize=None, **exact)
    # The whole-number results are Int64 in a partition with a rejected row, int64 otherwise:
    # the meta says the type that holds both.
    meta = corvane.pandas.compute(frame._meta)
    whole = [n for n in corvane.RESULTS if corvane.result_info(n)[2] == 1]
    meta = meta.astype({name: "Int64" for name in whole})
    results = frame.map_partitions(corvane.pandas.compute, meta=meta)
    files = results.to_csv(f"{output}/part-*.csv", index=False, compute=False)
    client.compute(files, sync=True)
    return frame.npartitions


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("inputs", help="the CSV files, a glob such as 'data/part-*.csv'")
    parser.add_argument("output", help="the folder for the result files")
    parser.add_argument("--workers", type=int, default=2, help="worker processes (default 2)")
    args = parser.parse_args(argv)
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                      host="127.0.0.1", dashboard_address=None) as cluster, \
            Client(cluster) as client:
        print(f"scheduler {cluster.scheduler_address}, {args.workers} worker processes")
        partitions = recompute(args.inputs, args.output, client)
    print(f"{partitions} partitions recomputed into {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
