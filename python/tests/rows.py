# SPDX-License-Identifier: MIT
"""Rows of measurements for the column tests, and compute_many's result as compute gives it,
row by row."""

import numpy as np

import corvane

KEYS = corvane.RESULTS + ("obesity_level", "status")


def seeded_rows(n, seed=20261224):
    # Mostly measurements the library accepts, a tenth with one or more inputs out of range
    # (NaN weights, fractions and 32-bit overflows among them).
    g = np.random.default_rng(seed)
    weight = np.round(g.uniform(0.01, 220, n), 2)
    height = g.integers(1, 271, n).astype(np.float64)
    age = g.integers(1, 121, n).astype(np.int64)
    adc = g.integers(1, 1001, n).astype(np.int64)
    sex = g.integers(1, 3, n).astype(np.int64)
    bad = g.random(n) < 0.1
    weight[bad & (g.random(n) < 0.3)] = g.choice([0.0, -1.5, 220.01, np.nan, np.inf])
    height[bad & (g.random(n) < 0.3)] = g.choice([0, 271, 170.5, np.nan, 2.0**32 + 170])
    age[bad & (g.random(n) < 0.3)] = g.choice([0, 121, -(2**31) - 1, 2**32 + 30])
    adc[bad & (g.random(n) < 0.3)] = g.choice([0, 1001, 2**31])
    sex[bad & (g.random(n) < 0.3)] = g.choice([0, 3, -1])
    return weight, height, age, adc, sex


def expected_by_compute(weight, height, age, adc, sex):
    n = len(weight)
    out = {name: np.full(n, np.nan) for name in corvane.RESULTS}
    out["obesity_level"] = np.full(n, -1, dtype=np.int8)
    out["status"] = np.zeros(n, dtype=np.uint8)
    columns = [c.tolist() for c in (weight, height, age, adc, sex)]
    for i, row in enumerate(zip(*columns)):
        try:
            r = corvane.compute(*row)
        except corvane.RejectedInput as e:
            out["status"][i] = e.status
            continue
        for name in corvane.RESULTS:
            out[name][i] = getattr(r, name)
        out["obesity_level"][i] = r.obesity_level
    return out


def assert_same(actual, expected):
    assert list(actual) == list(KEYS)
    for key in KEYS:
        assert actual[key].dtype == expected[key].dtype, key
        assert actual[key].shape == expected[key].shape, key
        # Exact equality, NaN in the same rows.
        assert np.array_equal(actual[key], expected[key], equal_nan=True), key
