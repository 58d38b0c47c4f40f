# SPDX-License-Identifier: MIT
"""corvane.pandas.compute: results after the input columns, dtypes, column maps, the tool's
spellings of sex, missing values, and errors that name what is wrong."""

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
ACCEPTED = MEASUREMENTS.drop(index=20)

WHOLE = [n for n in corvane.RESULTS if corvane.result_info(n)[2] == 1]


def assert_equals_compute_many(out, df, labels=corvane.INPUTS):
    many = corvane.compute_many(*(df[c].to_numpy(dtype=object) for c in labels))
    rejected = many["status"] != 0
    for key, values in many.items():
        column = out[key]
        if key in WHOLE:
            # Whole numbers as integers: NA where compute_many has NaN.
            assert column.isna().to_numpy().tolist() == rejected.tolist(), key
            assert column[~rejected].astype(np.int64).tolist() == \
                values[~rejected].astype(np.int64).tolist(), key
        else:
            assert column.dtype == values.dtype, key
            np.testing.assert_array_equal(column.to_numpy(), values, err_msg=key)


def test_results_after_the_input_columns():
    df = MEASUREMENTS.copy()
    out = corvane.pandas.compute(df)
    assert list(out.columns) == list(df.columns) + list(corvane.pandas.RESULT_COLUMNS)
    pd.testing.assert_frame_equal(out[df.columns], MEASUREMENTS)
    pd.testing.assert_frame_equal(df, MEASUREMENTS)  # unchanged
    assert_equals_compute_many(out, df)
    assert out.loc[20, "status"] == corvane.BAD_WEIGHT and np.isnan(out.loc[20, "bmi"])
    assert out.loc[10, "fat_percent"] == 17.7
    # The result is a frame of its own: writing to it leaves df as it was.
    out.loc[10, "weight"] = 1.0
    out.loc[10, "bmi"] = 1.0
    pd.testing.assert_frame_equal(df, MEASUREMENTS)


def test_whole_results_are_integers():
    every = corvane.pandas.compute(ACCEPTED)
    some = corvane.pandas.compute(MEASUREMENTS)
    for name in WHOLE:
        assert every[name].dtype == np.int64, name
        assert some[name].dtype == pd.Int64Dtype(), name
        assert some[name].isna().tolist() == [False, True, False, False]
    assert every.loc[10, "bmr"] == 1555 and type(every.loc[10, "bmr"]) is np.int64
    assert some.loc[10, "bmr"] == 1555 and some.loc[20, "bmr"] is pd.NA
    assert every["obesity_level"].dtype == np.int8 and every["status"].dtype == np.uint8
    assert every["fat_percent"].dtype == np.float64
    # Each column has its own mask: a value set in one is no value set in the others.
    some.loc[20, "bmr"] = 7
    assert some["body_age"].isna().tolist() == [False, True, False, False]


def test_csv_round_trip():
    out = corvane.pandas.compute(ACCEPTED)
    text = out.to_csv()
    # pandas before 3 parses the nearest double only when asked to.
    exact = {} if int(pd.__version__.split(".")[0]) >= 3 else {"float_precision": "round_trip"}
    back = pd.read_csv(io.StringIO(text), index_col="row", **exact,
                       dtype={"obesity_level": np.int8, "status": np.uint8})
    pd.testing.assert_frame_equal(back, out)
    again = corvane.pandas.compute(back[MEASUREMENTS.columns])
    pd.testing.assert_frame_equal(again, out)


def test_column_map_and_nullable_columns():
    df = MEASUREMENTS.rename(columns={"weight": "kg", "height": "cm"})
    df["cm"] = df["cm"].astype("Int64")
    df["kg"] = df["kg"].astype("Float64")
    df.loc[30, "cm"] = pd.NA
    df.loc[40, "kg"] = pd.NA
    out = corvane.pandas.compute(df, columns={"weight": "kg", "height": "cm"})
    assert out["status"].tolist() == [0, corvane.BAD_WEIGHT, corvane.BAD_HEIGHT,
                                      corvane.BAD_WEIGHT]
    assert out.loc[10, "bmi"] == corvane.compute(70.0, 175, 30, 500, 1).bmi


@pytest.mark.parametrize("dtype", ["object", "string", "category"])
def test_sex_spellings(dtype):
    df = pd.DataFrame({"weight": 70.0, "height": 175, "age": 30, "adc": 500,
                       "sex": ["m", "F", "Male", "female", " 2", "x", None, "3"]})
    df["sex"] = df["sex"].astype(dtype)
    out = corvane.pandas.compute(df)
    bad = corvane.BAD_SEX
    assert out["status"].tolist() == [0, 0, 0, 0, 0, bad, bad, bad]
    male, female = (corvane.compute(70.0, 175, 30, 500, s).bmr for s in (1, 2))
    assert out["bmr"][:5].tolist() == [male, female, male, female, female]
    assert_equals_compute_many(out, df)


def test_missing_values_in_object_columns_reject_their_rows():
    df = MEASUREMENTS.astype({"weight": object, "age": object})
    df.loc[10, "weight"] = None
    df.loc[30, "age"] = pd.NA
    out = corvane.pandas.compute(df)
    assert out["status"].tolist() == [corvane.BAD_WEIGHT, corvane.BAD_WEIGHT, corvane.BAD_AGE, 0]
    assert_equals_compute_many(out, df)


def test_categorical_numbers_and_missing_categories():
    df = ACCEPTED.copy()
    df["adc"] = pd.Categorical([500, np.nan, 610], categories=[610, 500, 420])
    out = corvane.pandas.compute(df)
    assert out["status"].tolist() == [0, corvane.BAD_ADC, 0]
    assert out.loc[10, "bmi"] == 22.8


def test_index_kept_duplicates_and_all():
    df = pd.concat([ACCEPTED, ACCEPTED])
    assert not df.index.is_unique
    out = corvane.pandas.compute(df)
    assert out.index.equals(df.index)
    once = corvane.pandas.compute(ACCEPTED)["fat_percent"].tolist()
    assert out["fat_percent"].tolist() == once * 2
    empty = corvane.pandas.compute(MEASUREMENTS.iloc[:0])
    assert len(empty) == 0 and list(empty.columns)[-1] == "status"


def test_column_levels():
    df = ACCEPTED.copy()
    df.columns = pd.MultiIndex.from_tuples([("meta", "id")] + [("in", c) for c in corvane.INPUTS])
    with pytest.raises(KeyError, match="no column 'weight'"):
        corvane.pandas.compute(df)
    out = corvane.pandas.compute(df, columns={n: ("in", n) for n in corvane.INPUTS})
    flat = corvane.pandas.compute(ACCEPTED)
    assert out[("fat_percent", "")].tolist() == flat["fat_percent"].tolist()
    with pytest.raises(ValueError, match=r"'in' names 5 columns .* map weight to one of them"):
        corvane.pandas.compute(df, columns={**{n: ("in", n) for n in corvane.INPUTS},
                                            "weight": "in"})


def test_errors_name_the_columns():
    renamed = MEASUREMENTS.rename(columns={"weight": "Weight"})
    with pytest.raises(KeyError) as caught:
        corvane.pandas.compute(renamed)
    message = caught.value.args[0]
    assert message.startswith("the DataFrame has no column 'weight'; its columns are 'id', "
                              "'Weight', 'height', 'age', 'adc', 'sex'; with no columns= mapping")
    assert "columns={'weight': 'kg'}" in message
    with pytest.raises(KeyError,
                       match=r"no column 'kg' \(for weight\).*with columns=\{'weight': 'kg'\}"):
        corvane.pandas.compute(MEASUREMENTS, columns={"weight": "kg"})
    with pytest.raises(ValueError, match="'mass', which is not an input"):
        corvane.pandas.compute(MEASUREMENTS, columns={"mass": "weight"})
    with pytest.raises(ValueError, match="already has the result column 'bmi'"):
        corvane.pandas.compute(MEASUREMENTS.assign(bmi=1.0))
    with pytest.raises(TypeError, match="height must be a real number, not str"):
        corvane.pandas.compute(MEASUREMENTS.assign(height=["175", "1", "1", "1"]))
    with pytest.raises(TypeError, match=r"columns must be a mapping .* not list"):
        corvane.pandas.compute(MEASUREMENTS, columns=["weight"])
    with pytest.raises(TypeError, match="df must be a pandas DataFrame, not Series"):
        corvane.pandas.compute(MEASUREMENTS["weight"])
    twice = pd.concat([MEASUREMENTS, MEASUREMENTS[["weight"]]], axis=1)
    with pytest.raises(ValueError,
                       match="2 columns named 'weight'; the input weight needs exactly one"):
        corvane.pandas.compute(twice)
    with pytest.raises(ValueError, match="threads must be from 1 to 1024"):
        corvane.pandas.compute(MEASUREMENTS, threads=2**31)
    with pytest.raises(TypeError, match="age must be numeric, not an array of dtype bool"):
        corvane.pandas.compute(MEASUREMENTS.assign(age=True))
