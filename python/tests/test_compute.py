# SPDX-License-Identifier: MIT
"""corvane.compute: the record, its texts, rejected inputs and their messages."""

import locale
import math
import pickle
import re

import numpy as np
import pytest

import corvane
from missing import missing

# (inputs, C++ field name, its text): a few records' texts, signs and zeros included.
GOLDEN = [
    ((70.0, 175, 30, 500, 1), "fatPercent", "17.700000"),
    ((70.0, 175, 30, 500, 1), "bmr", "1555"),
    ((30.0, 130, 7, 500, 2), "weightDifference", "-5.900000"),
    ((69.94, 180, 30, 500, 1), "weightDifference", "0.000000"),
    ((69.84, 180, 30, 500, 1), "weightDifference", "-0.100000"),
    ((5.0, 50, 120, 1000, 2), "bmr", "-150"),
    ((0.05, 270, 30, 500, 1), "bmi", "0.000000"),
    ((220.0, 1, 30, 500, 1), "bmi", "2200000.000000"),
]


@pytest.mark.parametrize("inputs, field, text", GOLDEN)
def test_golden_texts_and_values(inputs, field, text):
    r = corvane.compute(*inputs)
    assert r.texts[field] == text
    name = re.sub(r"([A-Z])", r"_\1", field).lower()
    value = getattr(r, name)
    if corvane.result_info(name)[2] == 10:
        assert type(value) is float and "%f" % value == text
    else:
        assert type(value) is int and str(value) == text


def test_record_fields():
    r = corvane.compute(70, 175.0, np.int16(30), np.uint32(500), 1)
    assert (r.weight, r.height, r.age, r.adc, r.sex) == (70.0, 175, 30, 500, 1)
    assert type(r.weight) is float and type(r.height) is int
    assert list(r.texts) == [corvane.result_info(n)[0] for n in corvane.RESULTS]
    assert r.as_dict() == {n: getattr(r, n) for n in corvane.RESULTS + ("obesity_level",)}
    assert r.obesity_level == 2
    assert repr(r).startswith("corvane.Record(weight=70.0, height=175, age=30, adc=500, sex=1: "
                              "bmi=22.8, bone_mass=2.9, ")
    assert repr(r).endswith("protein_mass=12.3, obesity_level=2)")
    with pytest.raises(AttributeError):
        r.bmi = 1.0
    assert pickle.loads(pickle.dumps(r)) == r


def test_names_units_and_stub_agree_with_the_library():
    # The stub lists the attributes by hand; the library is the source.
    import inspect
    from pathlib import Path

    stub = Path(inspect.getfile(corvane)).with_suffix(".pyi").read_text()
    block = stub.split("class Record:")[1]
    declared = re.findall(r"^    (\w+): (\w+)$", block, flags=re.M)
    expected = [(n, "float" if corvane.result_info(n)[2] == 10 else "int")
                for n in corvane.RESULTS]
    assert declared[:16] == expected
    assert corvane.result_info("fat_percent") == ("fatPercent", "%", 10)
    assert corvane.result_info("bmr")[2] == 1
    with pytest.raises(KeyError, match="no result named 'fat'"):
        corvane.result_info("fat")


# (inputs, rejected names): every kind of rejection, and several at once.
REJECTED = [
    ((0, 170, 30, 500, 1), ("weight",)),
    ((-0.0, 170, 30, 500, 1), ("weight",)),
    ((220.0001, 170, 30, 500, 1), ("weight",)),
    ((math.nan, 170, 30, 500, 1), ("weight",)),
    ((math.inf, 170, 30, 500, 1), ("weight",)),
    ((70, 0, 30, 500, 1), ("height",)),
    ((70, 170.5, 30, 500, 1), ("height",)),
    ((70, 2**32 + 170, 30, 500, 1), ("height",)),  # would wrap to 170
    ((70, 170, 121, 500, 1), ("age",)),
    ((70, 170, math.nan, 500, 1), ("age",)),
    ((70, 170, 30, 1001, 1), ("adc",)),
    ((70, 170, 30, 500, 3), ("sex",)),
    ((1e-05, 170, 30, 500, 3), ("sex",)),
    ((-5.5, -3, -1, -7, -2), ("weight", "height", "age", "adc", "sex")),
    ((300, 170, 30, 2**40, 0), ("weight", "adc", "sex")),
    ((10**400, 170, 30, 500, 1), ("weight",)),  # beyond every double
]


@pytest.mark.parametrize("inputs, names", REJECTED)
def test_rejected_inputs_are_named(inputs, names, capfd):
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(*inputs)
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.inputs == names
    message = str(error)
    for name in corvane.INPUTS:
        assert (f"{name} " in message) == (name in names), message
    assert capfd.readouterr() == ("", "")


def test_rejected_message():
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(0, 175.5, 30, 500, 3)
    assert str(caught.value) == (
        "weight 0 is out of range: greater than 0 and at most 220 kg; "
        "height 175.5 is out of range: a whole number of cm from 1 to 270; "
        "sex 3 is out of range: 1 (male) or 2 (female)")
    assert caught.value.status == corvane.BAD_WEIGHT | corvane.BAD_HEIGHT | corvane.BAD_SEX
    copy = pickle.loads(pickle.dumps(caught.value))
    assert (str(copy), copy.inputs, copy.status) == (str(caught.value), caught.value.inputs,
                                                     caught.value.status)


def ranges():
    # The ranges the messages state, read back from their own text.
    import corvane as c

    for name, bit, text in c._BITS:
        low, high = map(int, re.findall(r"\d+", text))
        yield name, bit, low, high


@pytest.mark.parametrize("name, bit, low, high", list(ranges()))
def test_message_ranges_are_the_library_ranges(name, bit, low, high):
    # Every range a message states, held against the library at both ends.
    base = dict(weight=70.0, height=170, age=30, adc=500, sex=1)
    if name == "weight":
        accepted = [math.nextafter(low, 1), float(high)]
        rejected = [float(low), math.nextafter(high, math.inf)]
    else:
        accepted, rejected = [low, high], [low - 1, high + 1]
    for value in accepted:
        corvane.compute(**{**base, name: value})
    for value in rejected:
        with pytest.raises(corvane.RejectedInput) as caught:
            corvane.compute(**{**base, name: value})
        assert caught.value.status == bit


@pytest.mark.parametrize("value", ["70", None, True, 1 + 2j, [70]])
def test_inputs_that_are_not_numbers(value):
    with pytest.raises(TypeError, match="weight must be a real number"):
        corvane.compute(value, 170, 30, 500, 1)
    with pytest.raises(TypeError, match="sex must be a real number"):
        corvane.compute(70, 170, 30, 500, value)


@pytest.fixture
def numeric_locale():
    saved = locale.setlocale(locale.LC_NUMERIC)

    def use(name):
        try:
            locale.setlocale(locale.LC_NUMERIC, name)
        except locale.Error:
            missing(f"locale {name} is not installed (ci/deps.sh generates it)")
        return locale.localeconv()["decimal_point"]

    yield use
    locale.setlocale(locale.LC_NUMERIC, saved)


@pytest.mark.parametrize("name", ["de_DE.UTF-8", "ps_AF.UTF-8"])
def test_point_false_uses_the_numeric_locale(numeric_locale, name):
    separator = numeric_locale(name)
    assert separator != "."
    r = corvane.compute(70.0, 175, 30, 500, 1, point=False)
    assert r.texts["fatPercent"] == "17" + separator + "700000"
    assert r.texts["bmr"] == "1555"
    pointed = corvane.compute(70.0, 175, 30, 500, 1)
    assert pointed.texts["fatPercent"] == "17.700000"
    assert r.fat_percent == pointed.fat_percent
