# SPDX-License-Identifier: MIT
"""corvane.compute: the record, its texts, rejected inputs and their messages."""

import locale
import math
import os
import pickle
import re
import subprocess
import sys
from fractions import Fraction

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
    assert pickle.loads(pickle.dumps(r)) == r


def test_record_is_read_only():
    r = corvane.compute(70.0, 175, 30, 500, 1)
    with pytest.raises(AttributeError):
        r.bmi = 1.0
    with pytest.raises(AttributeError):
        del r.bmi
    with pytest.raises(TypeError):
        r.texts["fatPercent"] = "x"
    with pytest.raises(TypeError):
        del r.texts["fatPercent"]
    assert r.texts["fatPercent"] == "17.700000"


def test_record_repr_is_a_line_per_result():
    r = corvane.compute(70.0, 175, 30, 500, 1)
    lines = repr(r).splitlines()
    assert lines[0] == "corvane.Record(weight=70.0, height=175, age=30, adc=500, sex=1)"
    assert len(lines) == 1 + len(corvane.RESULTS) + 1
    rows = {line.split()[0]: line.split()[1:] for line in lines[1:]}
    assert rows["bmi"] == ["22.8", "kg/m2"]
    assert rows["bmr"] == ["1555", "kcal/day"]
    assert rows["obesity_level"] == ["2"]
    # Every shown value is the text's, with its one decimal.
    for name in corvane.RESULTS:
        field, unit, scale = corvane.result_info(name)
        shown = rows[name][0]
        text = r.texts[field]
        assert shown == (text[:text.index(".") + 2] if scale == 10 else text), name
        assert rows[name][1:] == ([unit] if unit else [])
    assert max(map(len, lines)) <= 80


def test_record_html_for_notebooks():
    r = corvane.compute(70.0, 175, 30, 500, 1)
    page = r._repr_html_()
    assert page.startswith("<table>") and page.endswith("</table>")
    assert page.count("<tr>") == 1 + len(corvane.RESULTS) + 1
    assert "<code>fat_percent</code>" in page and ">17.7<" in page
    assert "weight=70.0, height=175" in page


def test_names_units_and_stub_agree_with_the_library():
    # The stub lists the attributes and the keys by hand; the library is the source.
    import inspect
    from pathlib import Path

    stub = Path(inspect.getfile(corvane)).with_suffix(".pyi").read_text()
    block = stub.split("class Record:")[1]
    declared = re.findall(r"^    (\w+): (\w+)$", block, flags=re.M)
    expected = [(n, "float" if corvane.result_info(n)[2] == 10 else "int")
                for n in corvane.RESULTS]
    assert declared[:16] == expected
    assert [n for n, _ in declared[17:22]] == list(corvane.INPUTS)
    columns = stub.split("class Columns(TypedDict):")[1].split("\n\n")[0]
    keys = re.findall(r"^    (\w+): ", columns, flags=re.M)
    assert tuple(keys) == corvane.KEYS
    assert corvane.result_info("fat_percent") == ("fatPercent", "%", 10)
    assert corvane.result_info("bmr")[2] == 1
    with pytest.raises(KeyError, match="no result named 'fat'"):
        corvane.result_info("fat")


def test_inputs_are_the_library_inputs(clib):
    assert corvane.INPUTS == clib.input_names()


def test_namespace_is_the_api():
    assert set(corvane.__all__) <= set(dir(corvane))
    assert set(dir(corvane)) - set(corvane.__all__) == {"pandas"}
    for name in ("np", "math", "numbers", "re", "Any", "Dict", "Tuple", "annotations"):
        assert name not in dir(corvane)
    from importlib.metadata import version

    assert version("corvane") == corvane.__version__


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
    ((None, 170, None, 500, 1), ("weight", "age")),  # missing
    ((70, 170, 30, 500, "x"), ("sex",)),
]


@pytest.mark.parametrize("inputs, names", REJECTED)
def test_rejected_inputs_are_named(inputs, names, capfd):
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(*inputs)
    error = caught.value
    assert isinstance(error, ValueError)
    assert error.inputs == names
    assert error.status == sum(1 << corvane.INPUTS.index(n) for n in names)
    message = str(error)
    for name in corvane.INPUTS:
        assert (f"{name} " in message) == (name in names), message
    copy = pickle.loads(pickle.dumps(error))
    assert (str(copy), copy.inputs, copy.status) == (message, error.inputs, error.status)
    assert capfd.readouterr() == ("", "")


# Values each C parameter holds: the message is the library's sentence, byte for byte.
IN_C_TYPES = [
    (0.0, 175, 30, 500, 3),
    (220.5, 271, 0, 1001, 0),
    (-0.0, -2**31, 2**31 - 1, -1, 2),
    (math.nan, 175, 30, 500, 1),
    (-math.inf, 175, 30, 500, 1),
    (1e300, 175, 121, 500, 1),
    (5e-324, 175, 30, 0, 1),
]


@pytest.mark.parametrize("inputs", IN_C_TYPES)
def test_message_is_the_library_sentence(inputs, clib):
    status = clib.status(*inputs)
    assert status
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(*inputs)
    assert str(caught.value) == clib.describe_rejection(status, *inputs)
    assert caught.value.status == status


# Values no C parameter holds: the library's words for a value given as text, or "not a
# whole number" for a fraction, each clause in the order of the inputs.
BEYOND_C_TYPES = [
    ((10**400, 175, 30, 500, 1), [(0, "1" + "0" * 400)]),
    ((70.0, 2**31, 30, 500, 1), [(1, "2147483648")]),
    ((70.0, 175, -2**31 - 1, 500, 1), [(2, "-2147483649")]),
    ((70.0, 175, 30, 500, "99999999999"), [(4, "99999999999")]),
    ((None, 175, 30, 500, 1), [(0, "None")]),
]


@pytest.mark.parametrize("inputs, clauses", BEYOND_C_TYPES)
def test_message_for_values_beyond_the_c_types(inputs, clauses, clib):
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(*inputs)
    assert str(caught.value) == "; ".join(clib.describe_rejected_input(i, text)
                                          for i, text in clauses)


# (inputs as the tool's options take them): the same sentence from both, but that the tool,
# reading text, quotes a number that is not whole.
AS_THE_TOOL = [
    ("0", "175.5", "30", "500", "3"),
    ("300", "175", "30.5", "2000", "1"),
    ("70", "175", "30.5", "500", "x"),
    ("70", "175", "30", "500", " q "),
    ("1e300", "99999999999", "30", "500", "m"),
    ("-0", "-1", "0", "1001", "Female"),
    ("220.5", "2.5", "121", "-7.25", "0"),
]


@pytest.mark.tool
@pytest.mark.parametrize("texts", AS_THE_TOOL)
def test_messages_are_the_tools(texts):
    tool = os.environ.get("CORVANE_TOOL")
    if not tool:
        missing("CORVANE_TOOL is not set (ctest sets it to the built corvane tool)")
    flags = [a for flag, text in zip(("-w", "-H", "-a", "-i", "-s"), texts) for a in (flag, text)]
    run = subprocess.run([tool, "compute", *flags], capture_output=True, text=True)
    assert run.returncode in (64, 65), run  # unreadable, or out of range
    said = re.sub(r"^corvane: (measurement rejected: )?", "", run.stderr.rstrip("\n"))
    said = re.sub(r'"([-0-9.e]*)" is not a whole number', r"\1 is not a whole number", said)
    values = [float(texts[0])] + [float(t) if re.fullmatch(r"[-0-9.]+", t) and "." in t
                                  else int(t) if re.fullmatch(r"[-0-9]+", t) else t
                                  for t in texts[1:]]
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(*values)
    assert str(caught.value) == said


@pytest.mark.parametrize("value, text", [
    (175.5, "175.5"),
    (np.float32(175.5), "175.5"),
    (Fraction(351, 2), "351/2"),
    # Finer than a double: rounding to one would make it 175.
    (Fraction(175) + Fraction(1, 10**20), "17500000000000000000001/100000000000000000000"),
    (np.longdouble(175) + np.longdouble(2) ** -50, None),
    (math.nan, "nan"),
    (math.inf, "inf"),
])
def test_not_whole_is_said_so(value, text, clib):
    if isinstance(value, np.longdouble) and value == 175:
        pytest.skip("this platform's long double is a double")
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(0.0, value, 30, 500, 1)
    error = caught.value
    assert error.inputs == ("weight", "height")
    weight = clib.describe_rejection(corvane.BAD_WEIGHT, 0.0, 175, 30, 500, 1)
    text = str(value) if text is None else text
    assert str(error) == f"height {text} is not a whole number; {weight}"


def test_whole_values_of_any_real_type_are_taken():
    expected = corvane.compute(70.0, 175, 30, 500, 1)
    for height in (175.0, np.float32(175), np.int16(175), Fraction(350, 2),
                   np.longdouble(175), np.uint64(175)):
        assert corvane.compute(70.0, height, 30, 500, 1) == expected, height
    assert corvane.compute(Fraction(7, 100), 175, 30, 500, 1).weight == 0.07


@pytest.mark.parametrize("value", ["70", True, np.bool_(True), 1 + 2j, [70], b"m"])
def test_inputs_that_are_not_numbers(value):
    with pytest.raises(TypeError, match="weight must be a real number"):
        corvane.compute(value, 170, 30, 500, 1)
    if not isinstance(value, str):
        with pytest.raises(TypeError, match="sex must be a real number"):
            corvane.compute(70, 170, 30, 500, value)


# The tool's spellings of sex, and what they mean.
SEXES = [
    ("1", 1), ("2", 2), ("m", 1), ("M", 1), ("male", 1), ("MALE", 1), ("Male", 1),
    ("f", 2), ("F", 2), ("female", 2), ("FeMaLe", 2), (" m\t", 1), ("+2", 2), ("1.0", 1),
    ("2.", 2),
]
NOT_SEXES = ["", "x", "mal", "femme", "1.5", "1e0", "m f", "\u039c", "１"]


@pytest.mark.parametrize("text, code", SEXES)
def test_sex_spellings(text, code):
    assert corvane.compute(70.0, 175, 30, 500, text) == corvane.compute(70.0, 175, 30, 500, code)


@pytest.mark.parametrize("text", NOT_SEXES + ["3", "0", "-1"])
def test_other_texts_reject_the_sex(text):
    with pytest.raises(corvane.RejectedInput) as caught:
        corvane.compute(70.0, 175, 30, 500, text)
    assert caught.value.inputs == ("sex",)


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


def test_separator_decoded_with_the_numeric_locale_charset(numeric_locale):
    # LC_CTYPE's charset (ASCII under C) is not the one the separator is written in.
    numeric_locale("C", locale.LC_CTYPE)
    separator = numeric_locale("ps_AF.UTF-8")
    r = corvane.compute(70.0, 175, 30, 500, 1, point=False)
    assert r.texts["fatPercent"] == "17\u066b700000"
    assert r.texts["fatPercent"].encode("utf-8")
    assert separator  # Python's own reading may differ; the texts must not


def test_separator_in_a_fresh_interpreter_under_the_c_ctype():
    # A fresh interpreter under LC_CTYPE=C (no coercion) and a two-byte separator.
    script = ("import locale, corvane; locale.setlocale(locale.LC_NUMERIC, 'ps_AF.UTF-8'); "
              "print(ascii(corvane.compute(70.0, 175, 30, 500, 1, point=False)"
              ".texts['fatPercent']))")
    env = {"LC_ALL": "", "LANG": "", "LC_CTYPE": "C", "PYTHONCOERCECLOCALE": "0",
           "PYTHONPATH": ":".join(sys.path), "PATH": "/usr/bin:/bin"}
    run = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True)
    if "unsupported locale setting" in run.stderr:
        missing("locale ps_AF.UTF-8 is not installed (ci/deps.sh generates it)")
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == "'17\\u066b700000'"
