# SPDX-License-Identifier: MIT
"""mypy --strict on a small consumer of the installed package: typed code passes, and the
typos a user makes fail (py.typed and the stubs are what mypy reads)."""

import re
import subprocess
import sys
import textwrap

import pytest

from conftest import need

pytestmark = pytest.mark.mypy

CONSUMER = """
    import numpy as np
    import numpy.typing as npt

    import corvane

    def fat(weights: npt.NDArray[np.float64]) -> npt.NDArray[np.float64]:
        m = corvane.compute_many(weights, 175, 30, 500, "m", threads=2)
        again: corvane.Columns = corvane.compute_many(weights, 175, 30, 500, 1, out=m)
        status: npt.NDArray[np.uint8] = again["status"]
        computed: npt.NDArray[np.float64] = m["fat_percent"][status == 0]
        return computed

    r = corvane.compute(70.0, 175, 30, 500, 1, point=False)
    share: float = r.fat_percent
    rate: int = r.bmr
    text: str = r.texts["fatPercent"]
    field, unit, scale = corvane.result_info("bmi")
    try:
        corvane.compute(0.0, 175, 30, 500, "female")
    except corvane.RejectedInput as e:
        names: tuple[str, ...] = e.inputs
        bits: int = e.status
    print(fat(np.array([70.0])), share, rate, text, field, unit, scale, corvane.__version__)
"""

# (line, the error mypy must give for it, as a regular expression)
TYPOS = [
    ('corvane.compute_many([70.0], 175, 30, 500, 1)["fat_pct"]',
     'TypedDict "Columns" has no key "fat_pct"'),
    ("corvane.compute(70.0, 175, 30, 500, 1).fat_pct", 'has no attribute "fat_pct"'),
    ('corvane.compute(70.0, 175, 30, 500, 1).texts["bmi"] = "1"',
     "Unsupported target for indexed assignment|does not support item assignment"),
    ("x: str = corvane.compute(70.0, 175, 30, 500, 1).bmr", "Incompatible types in assignment"),
    ("corvane.compute_many([70.0], 175, 30, 500, 1, thread=2)",
     'Unexpected keyword argument "thread"'),
]


def mypy(folder, source):
    (folder / "consumer.py").write_text(textwrap.dedent(source))
    return subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental",
                           "--python-version", f"{sys.version_info[0]}.{sys.version_info[1]}",
                           "consumer.py"], cwd=folder, capture_output=True, text=True)


def test_typed_consumer_passes(tmp_path):
    need("mypy")
    run = mypy(tmp_path, CONSUMER)
    assert run.returncode == 0, run.stdout + run.stderr


def test_typos_fail(tmp_path):
    need("mypy")
    lines = "\n".join(f"{line}  # line {i}" for i, (line, _) in enumerate(TYPOS))
    run = mypy(tmp_path, "import corvane\n" + lines + "\n")
    assert run.returncode == 1, run.stdout + run.stderr
    for i, (line, error) in enumerate(TYPOS):
        reported = [r for r in run.stdout.splitlines() if r.startswith(f"consumer.py:{i + 2}:")]
        assert any(re.search(error, r) for r in reported), (line, run.stdout)
