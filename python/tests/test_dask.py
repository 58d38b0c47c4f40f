# SPDX-License-Identifier: MIT
"""examples/python/dask_recompute.py on a small partitioned data set, every row held against
the output of `corvane batch` over the same measurements."""

import csv
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import corvane
from missing import missing

pytestmark = pytest.mark.dask

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "python" / "dask_recompute.py"


def write_partitions(folder, parts=3, rows=120):
    g = np.random.default_rng(16)
    header = "id,weight,height,age,adc,sex,note\n"
    everything = [header]
    for p in range(parts):
        lines = [header]
        for i in range(rows):
            weight = round(float(g.uniform(-5, 230)), int(g.integers(0, 4)))
            line = (f"{p * rows + i},{weight},{g.integers(0, 276)},{g.integers(0, 126)},"
                    f"{g.integers(0, 1006)},{g.integers(0, 4)},\"row {i}, part {p}\"\n")
            lines.append(line)
            everything.append(line)
        (folder / f"part-{p}.csv").write_text("".join(lines))
    return "".join(everything)


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def test_dask_example_equals_corvane_batch(tmp_path):
    tool = os.environ.get("CORVANE_TOOL")
    if not tool:
        missing("CORVANE_TOOL is not set (ctest sets it to the built corvane tool)")
    data = tmp_path / "in"
    data.mkdir()
    everything = write_partitions(data)
    batch = subprocess.run([tool, "batch", "--quiet"], input=everything, capture_output=True,
                           text=True, check=True)
    expected = {row["id"]: row for row in csv.DictReader(batch.stdout.splitlines())}

    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    run = subprocess.run([sys.executable, str(EXAMPLE), str(data / "part-*.csv"),
                          str(tmp_path / "out"), "--workers", "2"], env=env, check=True,
                         timeout=300, capture_output=True, text=True)
    # The cluster listens on the loopback interface only.
    assert run.stdout.startswith("scheduler tcp://127.0.0.1:"), run.stdout
    assert "3 partitions recomputed" in run.stdout
    rows = []
    for part in sorted((tmp_path / "out").glob("part-*.csv")):
        rows += read(part)

    assert [r["id"] for r in rows] == list(expected)
    rejected = 0
    for row in rows:
        want = expected[row["id"]]
        assert row["note"] == want["note"]
        if want["status"] != "ok":
            assert want["status"] == "rejected" and int(row["status"]) != 0, row
            assert row["obesity_level"] == "-1" and row["bmi"] == ""
            rejected += 1
            continue
        assert row["status"] == "0", row
        assert row["obesity_level"] == want["obesityLevel"]
        for name in corvane.RESULTS:
            field, _, scale = corvane.result_info(name)
            value = float(row[name])
            text = "%f" % value if scale == 10 else "%d" % value
            assert text == want[field], (row["id"], field)
    assert 0 < rejected < len(rows)
