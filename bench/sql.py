#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Rows per second of SELECT sum(corvane_value(...)) over the same 2 M rows in SQLite (one
thread), in PostgreSQL (serial and with 4 parallel workers) and through `corvane batch` on
the rows exported to CSV, in one run. Best of --rounds for each; a sum over the weights shows
what the database's own scan costs.

  /usr/bin/python3 bench/sql.py [--rows N] [--rounds R]   (CORVANE_BUILD_DIR: build/release)
"""

from __future__ import annotations

import argparse
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "sql" / "tests"))
import pg_server  # noqa: E402
import reference as ref  # noqa: E402

ARGS = "weight, height, age, adc, sex"
VALUE = f"SELECT sum(corvane_value({ARGS}, 'fatPercent')) FROM m"
FLOOR = "SELECT sum(weight + height + age + adc + sex) FROM m"
PARALLEL = ("SET max_parallel_workers_per_gather = 4; SET parallel_setup_cost = 0; "
            "SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0; ")
SERIAL = "SET max_parallel_workers_per_gather = 0; "


def rows(n: int):
    # Realistic adults and children, every 97th row rejected, the same in every database.
    for i in range(1, n + 1):
        yield (0.0 if i % 97 == 0 else 20 + (i * 7919 % 180000) / 1000, 100 + i * 31 % 110,
               1 + i * 17 % 100, 150 + i * 13 % 750, 1 + i % 2)


def best(rounds: int, run) -> float:
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=2_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()
    n, rounds = options.rows, options.rounds
    work = Path(tempfile.mkdtemp(prefix="corvane-sql-bench."))
    csv = work / "rows.csv"
    with open(csv, "w") as out:
        out.write("weight,height,age,adc,sex\n")
        for row in rows(n):
            out.write(f"{row[0]!r},{row[1]},{row[2]},{row[3]},{row[4]}\n")

    figures = []
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(str(ref.SQLITE_MODULE))
    db.execute("CREATE TABLE m (weight REAL, height INTEGER, age INTEGER, adc INTEGER, "
               "sex INTEGER)")
    db.executemany("INSERT INTO m VALUES (?, ?, ?, ?, ?)", rows(n))
    sqlite_sum = db.execute(VALUE).fetchone()[0]
    figures.append(("SQLite, sum over the weights (the scan)",
                    best(rounds, lambda: db.execute(FLOOR).fetchone())))
    figures.append(("SQLite, sum(corvane_value(...))",
                    best(rounds, lambda: db.execute(VALUE).fetchone())))

    server = pg_server.Server(locale_numeric="C.UTF-8", server_locale="C.UTF-8")
    try:
        server.psql("CREATE DATABASE bench")
        server.psql("", database="bench", stdin=(
            "CREATE EXTENSION corvane; CREATE TABLE m (weight float8, height int, age int, "
            f"adc int, sex int);\n\\copy m FROM '{csv}' WITH (FORMAT csv, HEADER)\n"
            "VACUUM ANALYZE m;\n"))

        def timed(settings: str, query: str) -> float:
            # The server's own time of the statement, without psql's start and connection.
            out = server.psql("", database="bench", stdin=f"{settings}\\timing on\n{query};\n")
            return min(float(t) for t in re.findall(r"Time: ([0-9.]+) ms", out.stdout)) / 1000

        pg_sum = float(server.psql(SERIAL + VALUE, database="bench").stdout.strip())
        plan = server.psql(PARALLEL + "EXPLAIN " + VALUE, database="bench").stdout
        assert "Workers Planned: 4" in plan, plan
        for label, settings, query in [
                ("PostgreSQL serial, sum over the weights (the scan)", SERIAL, FLOOR),
                ("PostgreSQL serial, sum(corvane_value(...))", SERIAL, VALUE),
                ("PostgreSQL 4 workers, sum(corvane_value(...))", PARALLEL, VALUE)]:
            figures.append((label, min(timed(settings, query) for _ in range(rounds))))
    finally:
        server.stop()
    assert abs(sqlite_sum - pg_sum) < 1e-6 * abs(pg_sum), (sqlite_sum, pg_sum)

    for jobs in (1, 4):
        figures.append((f"corvane batch --jobs {jobs} on the CSV, to /dev/null",
                        best(rounds, lambda: subprocess.run(
                            [str(ref.TOOL), "batch", "--quiet", "--jobs", str(jobs), str(csv),
                             "-o", "/dev/null"], check=True))))
    os.remove(csv)
    work.rmdir()

    print(f"{n} rows, best of {rounds}, nproc {os.cpu_count()}, "
          f"load average {os.getloadavg()[0]:.1f}")
    print(f"{'':60} {'seconds':>8} {'rows/s':>12}")
    for label, seconds in figures:
        print(f"{label:60} {seconds:8.3f} {n / seconds / 1e6:10.2f} M")


if __name__ == "__main__":
    main()
