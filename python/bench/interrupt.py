# SPDX-License-Identifier: MIT
"""How soon Ctrl-C stops a long compute_many: the time from SIGINT to KeyboardInterrupt.

    python3 python/bench/interrupt.py [--rows N] [--rounds R]

Each round starts a call over N rows (broadcast scalar inputs, only the status written, as
the extension's call; 200 M rows by default, many seconds of work), sends the process SIGINT
half a second in, and times the exception's arrival, at 1 and 4 threads; the medians and
the largest are shown, with how many rows were done when the call stopped.
"""

from __future__ import annotations

import argparse
import os
import signal
import statistics
import threading
import time

import numpy as np

from corvane import _corvane


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=200_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    status = np.empty(args.rows, np.uint8)
    inputs = tuple(np.broadcast_to(np.array(v), args.rows) for v in (70.0, 175, 30, 500, 1))
    for threads in (1, 4):
        delays, done = [], []
        for _ in range(args.rounds):
            status.fill(255)
            sent: list[float] = []

            def interrupt() -> None:
                sent.append(time.perf_counter())
                os.kill(os.getpid(), signal.SIGINT)

            threading.Timer(0.5, interrupt).start()
            try:
                _corvane.compute_many(inputs, (None,) * 5, (None,) * 16, None, status, args.rows,
                                      threads)
                raise SystemExit("the call ended before the signal: give more rows")
            except KeyboardInterrupt:
                delays.append(time.perf_counter() - sent[0])
                done.append(int(np.count_nonzero(status != 255)))
        print(f"threads={threads}: KeyboardInterrupt {statistics.median(delays) * 1000:.1f} ms "
              f"after SIGINT (at most {max(delays) * 1000:.1f} ms), "
              f"{statistics.median(done) / 1e6:.1f} M of {args.rows / 1e6:.0f} M rows done")


if __name__ == "__main__":
    main()
