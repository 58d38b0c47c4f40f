# SPDX-License-Identifier: MIT
"""Properties over generated measurements (Hypothesis; derandomized under CI, so a failure
there reproduces): compute_many equals compute row by row, pandas.compute equals
compute_many, and every rejected row gives the library's sentence."""

import math
import os
from fractions import Fraction

import numpy as np
import pytest

import corvane
from conftest import need
from rows import assert_same, expected_by_compute

hypothesis = need("hypothesis")
from hypothesis import HealthCheck, given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

settings.register_profile("corvane", max_examples=150, deadline=None, database=None,
                          derandomize=os.environ.get("CI") == "true",
                          suppress_health_check=[HealthCheck.too_slow])
settings.load_profile("corvane")

INT32 = st.integers(-(2**31), 2**31 - 1)


def around(low, high):
    # Mostly inside the range, its edges and just past them, now and then anything.
    return st.one_of(st.integers(low, high), st.sampled_from([low - 1, low, high, high + 1]),
                     INT32)


WEIGHTS = st.one_of(st.floats(0, 230), st.sampled_from([0.0, -0.0, 220.0, 5e-324]),
                    st.floats(allow_nan=True, allow_infinity=True))
# The whole inputs as the C parameters hold them.
C_WHOLE = [around(1, 270), around(1, 120), around(1, 1000), around(1, 2)]


@st.composite
def c_rows(draw):
    return (draw(WEIGHTS),) + tuple(draw(s) for s in C_WHOLE)


def loose(whole):
    # What a Python column may hold: ints, whole and fractional floats, values beyond 32 bits,
    # fractions, missing values.
    return st.one_of(
        whole, whole.map(float), st.floats(-1e10, 1e10),
        st.integers(-(2**70), 2**70), st.just(None),
        st.builds(Fraction, st.integers(-2000, 2000), st.integers(1, 7)))


SEX_TEXTS = st.sampled_from(["1", "2", "m", "F", "Male", "female", " f ", "x", "3", ""])


@st.composite
def python_rows(draw):
    weight = draw(st.one_of(WEIGHTS, st.integers(-5, 300), st.just(None)))
    height, age, adc = (draw(loose(s)) for s in C_WHOLE[:3])
    sex = draw(st.one_of(loose(C_WHOLE[3]), SEX_TEXTS))
    return weight, height, age, adc, sex


def columns(rows):
    return [np.array(list(c), dtype=object) for c in zip(*rows)]


@given(st.lists(python_rows(), min_size=1, max_size=40), st.integers(1, 3))
def test_compute_many_equals_compute_row_by_row(rows, threads):
    cols = columns(rows)
    assert_same(corvane.compute_many(*cols, threads=threads), expected_by_compute(*cols))


@given(st.lists(c_rows(), min_size=1, max_size=40))
def test_typed_columns_equal_compute_row_by_row(rows):
    weight, *whole = (np.array(c) for c in zip(*rows))
    typed = [weight.astype(np.float64)] + [c.astype(np.int64) for c in whole]
    assert_same(corvane.compute_many(*typed), expected_by_compute(*typed))
    as_floats = [weight] + [c.astype(np.float64) for c in whole]
    assert_same(corvane.compute_many(*as_floats), expected_by_compute(*typed))


@given(st.lists(python_rows(), min_size=1, max_size=40))
def test_pandas_equals_compute_many(rows):
    pd = need("pandas")
    import corvane.pandas

    df = pd.DataFrame(dict(zip(corvane.INPUTS, columns(rows))))
    out = corvane.pandas.compute(df)
    many = corvane.compute_many(*(df[n].to_numpy() for n in corvane.INPUTS))
    rejected = many["status"] != 0
    for key, values in many.items():
        column = out[key]
        if key in corvane.RESULTS and corvane.result_info(key)[2] == 1:
            assert column.isna().tolist() == rejected.tolist()
            assert column[~rejected].astype(np.float64).tolist() == values[~rejected].tolist()
        else:
            assert column.dtype == values.dtype
            np.testing.assert_array_equal(column.to_numpy(), values)


@given(c_rows())
def test_rejected_row_gives_the_library_sentence(clib, row):
    status = clib.status(*row)
    many = corvane.compute_many(*([v] for v in row))
    assert many["status"][0] == status
    if status == 0:
        assert corvane.compute(*row).bmi == many["bmi"][0]
        return
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(*row)
    assert str(caught.value) == clib.describe_rejection(status, *row)
    assert caught.value.status == status
    assert math.isnan(many["bmi"][0])
