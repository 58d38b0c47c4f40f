# SPDX-License-Identifier: MIT
"""The C interface's records through ctypes (what every SQL function must equal), the build's
paths, and the seeded rows both databases' tests compute."""

from __future__ import annotations

import ctypes
import os
import random
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import List, Optional, Tuple

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("CORVANE_BUILD_DIR", ROOT / "build" / "release")).resolve()
SQLITE_MODULE = BUILD / "sql" / "sqlite" / "mod_corvane.so"
TOOL = BUILD / "cli" / "corvane"

# The frozen table's inputs and canonical lines, shared with the Python package's tests.
sys.path.insert(0, str(ROOT / "python" / "tests"))
import frozen  # noqa: E402

RESULTS = 16
INPUTS = 5
WEIGHT, HEIGHT, AGE, ADC, SEX = range(INPUTS)
POINT = 1


class _Record(ctypes.Structure):
    _fields_ = [("value", ctypes.c_int32 * RESULTS),
                ("text", (ctypes.c_char * 32) * RESULTS),
                ("obesity_level", ctypes.c_int32),
                ("reserved0", ctypes.c_int32),
                ("weight", ctypes.c_double),
                ("height", ctypes.c_double),
                ("age", ctypes.c_int32),
                ("adc", ctypes.c_int32),
                ("sex", ctypes.c_int32),
                ("reserved1", ctypes.c_int32)]


_c = ctypes.CDLL(str(BUILD / "libcorvane_c.so.1"))
_c.corvane_compute.restype = ctypes.c_uint
_c.corvane_compute.argtypes = [ctypes.c_double] + [ctypes.c_int32] * 4 + [
    ctypes.c_uint, ctypes.POINTER(_Record)]
_c.corvane_describe_rejection.restype = ctypes.c_size_t
_c.corvane_describe_rejection.argtypes = [ctypes.c_uint, ctypes.c_double] + [
    ctypes.c_int32] * 4 + [ctypes.c_char_p, ctypes.c_size_t]
_c.corvane_describe_rejected_input.restype = ctypes.c_size_t
_c.corvane_describe_rejected_input.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                                               ctypes.c_size_t]
for _name in ("corvane_result_name", "corvane_input_name", "corvane_version"):
    getattr(_c, _name).restype = ctypes.c_char_p
_c.corvane_result_scale.restype = ctypes.c_int

NAMES: List[str] = [_c.corvane_result_name(r).decode() for r in range(RESULTS)]
SCALES: List[int] = [_c.corvane_result_scale(r) for r in range(RESULTS)]
INPUT_NAMES: List[str] = [_c.corvane_input_name(i).decode() for i in range(INPUTS)]
VERSION: str = _c.corvane_version().decode()


@dataclass
class Expected:
    """What the C interface gives for one measurement: texts, values and level, or why not."""
    texts: Optional[List[str]]
    values: Optional[List[float]]
    obesity_level: Optional[int]
    rejection: Optional[str]


def _sentence(call, *args) -> str:
    size = call(*args, None, 0) + 1
    buffer = ctypes.create_string_buffer(size)
    call(*args, buffer, size)
    return buffer.value.decode()


def rejected_input(index: int, text: str) -> str:
    """The library's words for an input the host holds as text ("height 175.5 is ...")."""
    return _sentence(_c.corvane_describe_rejected_input, index, text.encode())


def expected(weight: float, height: int, age: int, adc: int, sex: int) -> Expected:
    record = _Record()
    status = _c.corvane_compute(weight, height, age, adc, sex, POINT, ctypes.byref(record))
    if status:
        return Expected(None, None, None, _sentence(_c.corvane_describe_rejection, status, weight,
                                                    height, age, adc, sex))
    texts = [record.text[r].value.decode() for r in range(RESULTS)]
    values = [record.value[r] / SCALES[r] for r in range(RESULTS)]
    return Expected(texts, values, record.obesity_level, None)


Row = Tuple[float, int, int, int, int]


def seeded_rows(count: int = 3000, seed: int = 29) -> List[Row]:
    """Accepted measurements over the whole accepted space, the edges of every input, and
    rejections of each input alone and together, reproducible from the seed."""
    r = random.Random(seed)
    rows: List[Row] = []
    edges = {WEIGHT: [5e-324, 0.001, 0.1, 219.99, 220.0], HEIGHT: [1, 270], AGE: [1, 120],
             ADC: [1, 1000], SEX: [1, 2]}
    bad = {WEIGHT: [0.0, -0.0, -1.0, 220.00000000000003, 221.0, float("inf"), float("nan")],
           HEIGHT: [0, -1, 271, 2**31 - 1], AGE: [0, 121, -2**31], ADC: [0, 1001], SEX: [0, 3]}
    for i in range(count):
        row = [round(r.uniform(0.001, 220), r.choice([1, 2, 3])), r.randint(1, 270),
               r.randint(1, 120), r.randint(1, 1000), r.randint(1, 2)]
        if row[WEIGHT] == 0:
            row[WEIGHT] = 0.001
        kind = i % 10
        if kind == 7:
            which = r.randrange(INPUTS)
            row[which] = r.choice(edges[which])
        elif kind == 8:
            which = r.randrange(INPUTS)
            row[which] = r.choice(bad[which])
        elif kind == 9 and i % 20 == 9:
            for which in r.sample(range(INPUTS), r.randint(2, 5)):
                row[which] = r.choice(bad[which])
        rows.append((float(row[0]), row[1], row[2], row[3], row[4]))
    return rows


def tool_json_lines(rows: List[Row], work: Path) -> List[Optional[str]]:
    """`corvane batch --format jsonl` on rows: each accepted row's line, None for the others."""
    import subprocess
    csv = work / "rows.csv"
    with open(csv, "w") as out:
        out.write("weight,height,age,adc,sex\n")
        for row in rows:
            out.write(",".join([repr(row[0])] + [str(v) for v in row[1:]]) + "\n")
    lines = subprocess.run([str(TOOL), "batch", "--format", "jsonl", "--quiet", "--jobs", "1",
                            str(csv)], check=True, capture_output=True, text=True).stdout
    return [line if '"status":"ok"' in line else None for line in lines.splitlines()]
