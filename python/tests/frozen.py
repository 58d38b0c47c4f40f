# SPDX-License-Identifier: MIT
"""The frozen table's seeded inputs and canonical record lines, as tests/frozen/ defines them
in C++: the same splitmix64 sequence, the same weights, the same line of each record."""

from __future__ import annotations

import os
import struct
from pathlib import Path
from typing import Dict, Iterable, List, Sequence, Tuple

import numpy as np

SEED = 0x434F5256414E4531  # "CORVANE1"
RECORDS = 100_000
BLOCK_SIZE = 50
BLOCKS = RECORDS // BLOCK_SIZE
_MASK = (1 << 64) - 1
_EDGES = (1, 4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19, 119, 120)


class _Random:
    def __init__(self, state: int) -> None:
        self.state = state

    def next(self) -> int:
        self.state = (self.state + 0x9E3779B97F4A7C15) & _MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & _MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & _MASK
        return z ^ (z >> 31)

    def between(self, low: int, high: int) -> int:
        return low + self.next() % (high - low + 1)


def _body_weight(random: _Random, height: int, bmi_tenths: int) -> float:
    n = bmi_tenths * height * height // 1000
    return min(max(n + random.between(-50, 50), 1), 22000) / 100


def inputs(index: int) -> Tuple[float, int, int, int, int]:
    """(weight, height, age, adc, sex) of record ``index``."""
    r = _Random(SEED ^ ((index * 0xD1B54A32D192ED03) & _MASK))
    sex = r.between(1, 2)
    case = index % 10
    if case == 4:
        height = r.between(1, 270)
        weight = r.between(1, 220000) / 1000
        age = r.between(1, 120)
        adc = r.between(1, 1000)
    elif case == 5:
        age = _EDGES[r.between(0, len(_EDGES) - 1)]
        height = r.between(90, 210)
        weight = _body_weight(r, height, r.between(110, 450))
        adc = r.between(150, 900)
    elif case == 6:
        height = r.between(100, 210)
        weight = _body_weight(r, height, r.between(120, 450))
        age = r.between(1, 120)
        adc = r.between(20, 36)
    elif case == 7:
        height = r.between(100, 270)
        weight = r.between(1, height * height // 50) / 1000
        age = r.between(1, 120)
        adc = r.between(1, 1000)
    elif case == 8:
        height = r.between(1, 90)
        weight = 220.0 if r.between(0, 9) == 0 else r.between(100, 22000) / 100
        age = r.between(1, 120)
        adc = r.between(1, 1000)
    elif case == 9:
        height = r.between(120, 210)
        weight = _body_weight(r, height, r.between(80, 800))
        age = r.between(5, 120)
        adc = r.between(1, 120) if r.between(0, 1) == 0 else r.between(880, 1000)
    else:
        height = r.between(100, 210)
        weight = _body_weight(r, height, r.between(120, 450))
        age = r.between(1, 120)
        adc = r.between(150, 900)
    return weight, height, age, adc, sex


def all_inputs() -> List[Tuple[float, int, int, int, int]]:
    return [inputs(i) for i in range(RECORDS)]


def _bits(value: float) -> str:
    return format(struct.unpack("<Q", struct.pack("<d", value))[0], "016x")


def line(texts: Sequence[str], obesity_level: int, weight: float, height: int, age: int,
         adc: int, sex: int) -> str:
    """A record's canonical line: texts, obesity level, the bits of weight and height (cm as a
    double), age, adc, sex."""
    return (" ".join(texts) + f" {obesity_level} {_bits(weight)} {_bits(float(height))} "
            f"{age} {adc} {sex}")


def block_digests(lines: Sequence[str]) -> List[str]:
    """FNV-1a 64 of each block's lines, each ended by a newline; the blocks side by side."""
    blocks = ["".join(l + "\n" for l in lines[b * BLOCK_SIZE:(b + 1) * BLOCK_SIZE]).encode()
              for b in range(len(lines) // BLOCK_SIZE)]
    width = max(len(b) for b in blocks)
    data = np.zeros((len(blocks), width), dtype=np.uint64)
    lengths = np.array([len(b) for b in blocks])
    for i, b in enumerate(blocks):
        data[i, :len(b)] = np.frombuffer(b, dtype=np.uint8)
    hashes = np.full(len(blocks), 0xCBF29CE484222325, dtype=np.uint64)
    prime = np.uint64(0x100000001B3)
    for column in range(width):
        live = lengths > column
        hashes[live] = (hashes[live] ^ data[live, column]) * prime
    return [format(int(h), "016x") for h in hashes]


def _table(name: str) -> Dict[int, str]:
    folder = Path(os.environ.get("CORVANE_FROZEN_DIR",
                                 Path(__file__).resolve().parents[2] / "tests" / "frozen"))
    rows = {}
    for text in (folder / name).read_text().splitlines():
        if text and not text.startswith("#"):
            number, rest = text.split(" ", 1)
            rows[int(number)] = rest
    return rows


def digests() -> Dict[int, str]:
    return _table("frozen_digests.txt")


def sample() -> Dict[int, str]:
    return _table("frozen_sample.txt")
