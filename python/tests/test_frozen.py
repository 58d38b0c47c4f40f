# SPDX-License-Identifier: MIT
"""The frozen table of the C++ record, through compute (texts) and compute_many (values)."""

import numpy as np
import pytest

import corvane
import frozen


@pytest.fixture(scope="module")
def table():
    rows = frozen.all_inputs()
    return rows, frozen.digests(), frozen.sample()


def check(lines, rows, digests, sample):
    for index, expected in sample.items():
        assert lines[index] == expected, f"record {index}, inputs {rows[index]}"
    actual = frozen.block_digests(lines)
    assert len(digests) == frozen.BLOCKS
    differing = [b for b in range(frozen.BLOCKS) if actual[b] != digests[b]]
    assert not differing, (
        f"{len(differing)} blocks differ, the first {differing[:3]}; block "
        f"{differing[0]}'s first record: {rows[differing[0] * frozen.BLOCK_SIZE]} gives "
        f"{lines[differing[0] * frozen.BLOCK_SIZE]}")


def test_compute_texts_are_the_frozen_records(table):
    rows, digests, sample = table
    lines = []
    for weight, height, age, adc, sex in rows:
        r = corvane.compute(weight, height, age, adc, sex)
        lines.append(frozen.line(r.texts.values(), r.obesity_level, r.weight, r.height, r.age,
                                 r.adc, r.sex))
    check(lines, rows, digests, sample)


@pytest.mark.parametrize("threads", [1, 4])
def test_compute_many_values_are_the_frozen_records(table, threads):
    rows, digests, sample = table
    columns = [np.array(c) for c in zip(*rows)]
    out = corvane.compute_many(*columns, threads=threads)
    assert not out["status"].any()
    # The text of each value as the record shows it: "%f" of the tenths divided by 10, or
    # the whole number. Exact, because the value is the record's very double.
    texts = []
    for name in corvane.RESULTS:
        scale = corvane.result_info(name)[2]
        form = "%f" if scale == 10 else "%d"
        values = out[name] if scale == 10 else out[name].astype(np.int64)
        texts.append([form % v for v in values.tolist()])
    obesity = out["obesity_level"].tolist()
    lines = [frozen.line([t[i] for t in texts], obesity[i], *rows[i]) for i in range(len(rows))]
    check(lines, rows, digests, sample)
