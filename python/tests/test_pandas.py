# SPDX-License-Identifier: MIT
"""corvane.pandas.compute: results after the input columns, a CSV round trip, column maps."""

import io

import numpy as np
import pandas as pd
import pytest

import corvane
import corvane.pandas

MEASUREMENTS = pd.DataFrame({
    "id": ["a", "b", "c", "d"],
    "weight": [70.0, 0.0, 55.5, 101.25],
    "height": [175, 170, 160, 190],
    "age": [30, 30, 8, 64],
    "adc": [500, 500, 420, 610],
    "sex": [1, 1, 2, 2],
}, index=pd.Index([10, 20, 30, 40], name="row"))


def test_results_after_the_input_columns():
    df = MEASUREMENTS.copy()
    out = corvane.pandas.compute(df)
    assert list(out.columns) == list(df.columns) + list(corvane.pandas.RESULT_COLUMNS)
    pd.testing.assert_frame_equal(out[df.columns], MEASUREMENTS)
    pd.testing.assert_frame_equal(df, MEASUREMENTS)  # unchanged
    many = corvane.compute_many(*(df[c] for c in corvane.INPUTS))
    assert tuple(many) == corvane.pandas.RESULT_COLUMNS
    for key, values in many.items():
        assert out[key].dtype == values.dtype
        np.testing.assert_array_equal(out[key].to_numpy(), values)
    assert out.loc[20, "status"] == corvane.BAD_WEIGHT and np.isnan(out.loc[20, "bmi"])
    assert out.loc[10, "fat_percent"] == 17.7


def test_csv_round_trip():
    out = corvane.pandas.compute(MEASUREMENTS)
    text = out.to_csv()
    back = pd.read_csv(io.StringIO(text), index_col="row", float_precision="round_trip",
                       dtype={"obesity_level": np.int8, "status": np.uint8})
    pd.testing.assert_frame_equal(back, out)
    again = corvane.pandas.compute(back[MEASUREMENTS.columns])
    pd.testing.assert_frame_equal(again, out)


def test_column_map_and_nullable_columns():
    df = MEASUREMENTS.rename(columns={"weight": "kg", "height": "cm"})
    df["cm"] = df["cm"].astype("Int64")
    df.loc[30, "cm"] = pd.NA
    out = corvane.pandas.compute(df, columns={"weight": "kg", "height": "cm"})
    assert out["status"].tolist() == [0, corvane.BAD_WEIGHT, corvane.BAD_HEIGHT, 0]
    assert out.loc[40, "bmi"] == corvane.compute(101.25, 190, 64, 610, 2).bmi


def test_errors_name_the_columns():
    with pytest.raises(KeyError, match="no column 'adc'"):
        corvane.pandas.compute(MEASUREMENTS.drop(columns="adc"))
    with pytest.raises(ValueError, match="'mass', which is not an input"):
        corvane.pandas.compute(MEASUREMENTS, columns={"mass": "weight"})
    with pytest.raises(ValueError, match="already has the result column 'bmi'"):
        corvane.pandas.compute(MEASUREMENTS.assign(bmi=1.0))
    with pytest.raises(TypeError, match="sex must be a real number, not str"):
        corvane.pandas.compute(MEASUREMENTS.assign(sex=["m", "m", "f", "f"]))
