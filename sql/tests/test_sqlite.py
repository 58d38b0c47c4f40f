# SPDX-License-Identifier: MIT
"""mod_corvane in SQLite: loaded by Debian's Python and by the sqlite3 shell, every function
against the C interface's records (the frozen table, seeded rows, in any process locale),
rejections, NULLs, unknown fields, generated columns and indexes."""

from __future__ import annotations

import json
import locale
import math
import os
import sqlite3
import subprocess

import pytest

import reference as ref
from reference import ADC, AGE, HEIGHT, SEX, WEIGHT

MODULE = str(ref.SQLITE_MODULE)
ARGS = "weight, height, age, adc, sex"
frozen = ref.frozen


def connect(path: str = ":memory:") -> sqlite3.Connection:
    db = sqlite3.connect(path)
    db.enable_load_extension(True)
    db.load_extension(MODULE)
    db.enable_load_extension(False)
    return db


def measurements(db: sqlite3.Connection, rows) -> None:
    db.execute("CREATE TABLE m (id INTEGER PRIMARY KEY, weight REAL, height INTEGER, "
               "age INTEGER, adc INTEGER, sex INTEGER)")
    db.executemany("INSERT INTO m VALUES (?, ?, ?, ?, ?, ?)",
                   [(i,) + tuple(row) for i, row in enumerate(rows)])


def texts_query() -> str:
    return ("SELECT " + ", ".join(f"corvane_text({ARGS}, '{n}')" for n in ref.NAMES) +
            f", corvane_obesity_level({ARGS}) FROM m ORDER BY id")


def test_frozen_table_through_corvane_text():
    rows = frozen.all_inputs()
    db = connect()
    measurements(db, rows)
    lines = [frozen.line(r[:ref.RESULTS], r[ref.RESULTS], *rows[i])
             for i, r in enumerate(db.execute(texts_query()))]
    actual = frozen.block_digests(lines)
    digests = frozen.digests()
    differing = [b for b in range(frozen.BLOCKS) if actual[b] != digests[b]]
    assert not differing, (f"{len(differing)} blocks differ; record {differing[0] * 50}: "
                           f"{rows[differing[0] * 50]} gives {lines[differing[0] * 50]}")



@pytest.mark.parametrize("process_locale", [None, "de_DE.UTF-8", "ps_AF.UTF-8"])
def test_seeded_rows_through_every_function(process_locale, tmp_path):
    rows = ref.seeded_rows()
    tool_lines = ref.tool_json_lines(rows, tmp_path) if ref.TOOL.exists() else None
    previous = locale.setlocale(locale.LC_ALL)
    if process_locale:
        locale.setlocale(locale.LC_ALL, process_locale)
        assert locale.localeconv()["decimal_point"] != "."
    try:
        db = connect()
        measurements(db, rows)
        values = ", ".join(f"corvane_value({ARGS}, '{n}')" for n in ref.NAMES)
        query = (f"SELECT {values}, corvane_json({ARGS}), corvane_rejection({ARGS}) "
                 "FROM m ORDER BY id")
        # As SQLite holds them: it keeps no -0.0 and no NaN (a NULL) in a table.
        stored = db.execute(f"SELECT {ARGS} FROM m ORDER BY id").fetchall()
        for i, texts, other in zip(range(len(rows)), db.execute(texts_query()),
                                   db.execute(query)):
            row = stored[i]
            want = ref.expected(*row) if None not in row else ref.Expected(None, None, None, None)
            assert list(texts[:ref.RESULTS]) == (want.texts or [None] * ref.RESULTS), row
            assert texts[ref.RESULTS] == want.obesity_level, row
            assert list(other[:ref.RESULTS]) == (want.values or [None] * ref.RESULTS), row
            if want.texts:
                assert [float(t) for t in want.texts] == list(other[:ref.RESULTS]), row
            assert other[ref.RESULTS + 1] == want.rejection, row
            if tool_lines is not None:
                assert other[ref.RESULTS] == tool_lines[i], row
            elif want.texts:
                assert other[ref.RESULTS] is not None
    finally:
        locale.setlocale(locale.LC_ALL, previous)
    if tool_lines is None:
        message = f"{ref.TOOL} is not built: corvane_json was not compared with the tool"
        if os.environ.get("CI") == "true":
            pytest.fail(message)
        pytest.skip(message)


# Inputs as SQLite may hold them, and what must be said: None when accepted. A value that is
# no value of its kind is named first, in the tool's words (quoted when it is a text); one
# beyond its C type is out of range in the library's words.
TYPE_CASES = [
    ("70.5 as text", ("70.5", 175, 30, 500, 1), None),
    ("whole numbers as reals", (70, 175.0, 30.0, 500.0, 1.0), None),
    ("decimal texts with blanks and zeros", (" 70 ", " 175 ", "+30", "500.000", "1"), None),
    ("a fractional height", (70, 175.5, 30, 500, 1), "height 175.5 is not a whole number"),
    ("a fractional sex", (70, 175, 30, 500, 1.5), "sex 1.5 is not a whole number"),
    ("an infinite age", (70, 175, math.inf, 500, 1), "age inf is not a whole number"),
    ("a fractional age as text", (70, 175, "30.25", 500, 1),
     'age "30.25" is not a whole number'),
    ("an adc beyond 32 bits", (70, 175, 30, 2**40, 1),
     ref.rejected_input(ADC, str(2**40))),
    ("a height beyond 32 bits as a real", (70, 1e10, 30, 500, 1),
     ref.rejected_input(HEIGHT, "1e+10")),
    ("a sex beyond 32 bits as text", (70, 175, 30, 500, "99999999999"),
     ref.rejected_input(SEX, "99999999999")),
    ("a weight beyond 2^53", (2**60, 175, 30, 500, 1),
     ref.rejected_input(WEIGHT, str(2**60))),
    ("texts that are no numbers", ("heavy", "175cm", "old", 500, b"\x01"),
     'weight "heavy" is not a number; height "175cm" is not a whole number; '
     'age "old" is not a whole number; sex "\x01" is not 1, 2, m, f, male or female'),
    ("a text that spells no sex", (70, 175, 30, 500, "man"),
     'sex "man" is not 1, 2, m, f, male or female'),
    ("not whole, then out of range", (0, 175.5, 30, 500, 3),
     "height 175.5 is not a whole number; " + ref.expected(0, 175, 30, 500, 3).rejection),
]


# A table of texts, as .import makes from a CSV file, is rejected in the tool's own words.
def test_texts_are_rejected_as_the_tool_rejects_them():
    rows = [("0", "175.5", "0", "500", "x"), ("heavy", "175", "30", "500", "1"),
            ("70", "175cm", "30", "500", "man"), ("70", "99999999999", "30", "500", "1.5"),
            ("70", "175", "30.25", "500", "Male")]
    if not ref.TOOL.exists():
        message = f"{ref.TOOL} is not built: the rejections were not compared with the tool"
        if os.environ.get("CI") == "true":
            pytest.fail(message)
        pytest.skip(message)
    csv = "weight,height,age,adc,sex\n" + "".join(",".join(row) + "\n" for row in rows)
    out = subprocess.run([str(ref.TOOL), "batch", "-", "-q", "--format", "jsonl"], input=csv,
                         capture_output=True, text=True).stdout
    details = [json.loads(line)["detail"].split(": ", 1)[1] for line in out.splitlines()]
    db = connect()
    got = [db.execute("SELECT corvane_rejection(?, ?, ?, ?, ?)", row).fetchone()[0]
           for row in rows]
    assert got == details


# The tool's spellings of sex, in any case and with blanks, are its numbers.
@pytest.mark.parametrize("spelling, sex", [("m", 1), ("MALE", 1), (" Female ", 2), ("f", 2)])
def test_sex_as_the_tool_spells_it(spelling, sex):
    db = connect()
    got = db.execute("SELECT corvane_json(70, 175, 30, 500, ?), corvane_rejection(70, 175, 30, "
                     "500, ?)", (spelling, spelling)).fetchone()
    want = db.execute("SELECT corvane_json(70, 175, 30, 500, ?)", (sex,)).fetchone()[0]
    assert got == (want, None)


@pytest.mark.parametrize("name, inputs, rejection", TYPE_CASES, ids=[c[0] for c in TYPE_CASES])
def test_input_types(name, inputs, rejection):
    db = connect()
    got = db.execute(f"SELECT corvane_rejection(?, ?, ?, ?, ?), corvane_text(?, ?, ?, ?, ?, "
                     "'bmi'), corvane_value(?, ?, ?, ?, ?, 'bmi'), corvane_json(?, ?, ?, ?, ?), "
                     "corvane_obesity_level(?, ?, ?, ?, ?)", inputs * 5).fetchone()
    assert got[0] == rejection
    if rejection is None:
        as_numbers = (float(str(inputs[0]).strip()),) + tuple(
            int(float(str(v).strip())) for v in inputs[1:])
        want = ref.expected(*as_numbers)
        assert got[1:] == (want.texts[0], want.values[0], got[3], want.obesity_level)
        assert got[3].startswith('{"weight":')
    else:
        assert got[1:] == (None, None, None, None)


def test_null_inputs_give_null_from_every_function():
    db = connect()
    for i in range(5):
        inputs = [70.0, 175, 30, 500, 1]
        inputs[i] = None
        got = db.execute("SELECT corvane_text(?, ?, ?, ?, ?, 'bmi'), "
                         "corvane_value(?, ?, ?, ?, ?, 'bmi'), corvane_json(?, ?, ?, ?, ?), "
                         "corvane_obesity_level(?, ?, ?, ?, ?), corvane_rejection(?, ?, ?, ?, ?)",
                         inputs * 5).fetchone()
        assert got == (None,) * 5, i
    assert db.execute("SELECT corvane_text(70, 175, 30, 500, 1, NULL), "
                      "corvane_value(70, 175, 30, 500, 1, NULL)").fetchone() == (None, None)
    # As PostgreSQL's strict functions: a NULL input comes before the field is judged.
    assert db.execute("SELECT corvane_text(NULL, 175, 30, 500, 1, 'fat'), "
                      "corvane_value(70, 175, NULL, 500, 1, 'fat')").fetchone() == (None, None)


@pytest.mark.parametrize("function", ["corvane_text", "corvane_value"])
@pytest.mark.parametrize("field", ["fat", "FatPercent", "obesityLevel", "", "bmi "])
def test_unknown_field_is_an_error_naming_the_fields(function, field):
    db = connect()
    with pytest.raises(sqlite3.OperationalError) as error:
        db.execute(f"SELECT {function}(70, 175, 30, 500, 1, ?)", (field,)).fetchone()
    assert str(error.value) == (f"{function}: unknown field '{field}'; the fields are "
                                + ", ".join(ref.NAMES))


def test_version_is_the_c_interfaces():
    assert connect().execute("SELECT corvane_version()").fetchone() == (ref.VERSION,)


def test_generated_columns_and_an_index(tmp_path):
    path = str(tmp_path / "scale.db")
    rows = ref.seeded_rows(400)
    db = connect(path)
    db.execute("CREATE TABLE m (id INTEGER PRIMARY KEY, weight REAL, height INTEGER, "
               "age INTEGER, adc INTEGER, sex INTEGER, "
               f"fat TEXT GENERATED ALWAYS AS (corvane_text({ARGS}, 'fatPercent')) STORED, "
               f"bmi TEXT GENERATED ALWAYS AS (corvane_text({ARGS}, 'bmi')) VIRTUAL)")
    db.execute(f"CREATE INDEX m_fat ON m (corvane_value({ARGS}, 'fatPercent'))")
    db.executemany("INSERT INTO m (id, weight, height, age, adc, sex) VALUES (?, ?, ?, ?, ?, ?)",
                   [(i,) + row for i, row in enumerate(rows)])
    db.commit()
    db.close()

    # A new connection, as an application opening the file: the schema is not trusted, so
    # only innocuous functions may run from it.
    db = connect(path)
    db.execute("PRAGMA trusted_schema = OFF")
    fat, bmi = ref.NAMES.index("fatPercent"), ref.NAMES.index("bmi")
    for (i, stored, virtual) in db.execute("SELECT id, fat, bmi FROM m ORDER BY id"):
        want = ref.expected(*rows[i])
        assert (stored, virtual) == ((want.texts[fat], want.texts[bmi]) if want.texts
                                     else (None, None)), rows[i]
    plan = db.execute(f"EXPLAIN QUERY PLAN SELECT id FROM m WHERE corvane_value({ARGS}, "
                      "'fatPercent') > 30").fetchall()
    assert any("m_fat" in step[-1] for step in plan), plan
    over = sorted(i for (i,) in db.execute(
        f"SELECT id FROM m WHERE corvane_value({ARGS}, 'fatPercent') > 30"))
    assert over == [i for i, row in enumerate(rows)
                    if ref.expected(*row).values and ref.expected(*row).values[fat] > 30]
    db.execute("PRAGMA integrity_check").fetchall()


def shell(*args: str, sql: str = "") -> str:
    return subprocess.run(["sqlite3", *args], input=sql, check=True, capture_output=True,
                          text=True).stdout


def test_sqlite3_shell_loads_it_both_ways():
    want = ref.expected(70.5, 175, 30, 500, 1)
    query = ("SELECT corvane_text(70.5, 175, 30, 500, 1, 'fatPercent'), "
             "corvane_rejection(70.5, 175, 30, 500, 3), corvane_version();")
    line = "|".join([want.texts[ref.NAMES.index("fatPercent")],
                     ref.expected(70.5, 175, 30, 500, 3).rejection, ref.VERSION]) + "\n"
    # .load with the file name as it is built, without the suffix as SQLite allows.
    assert shell(":memory:", sql=f".load {MODULE[:-3]}\n{query}\n") == line
    assert shell(":memory:", "-cmd", f"SELECT load_extension('{MODULE}');",
                 query) == "\n" + line


def test_the_module_needs_only_the_c_library():
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", MODULE], check=True,
                             capture_output=True, text=True).stdout
    needed = sorted(line.split("[")[1].rstrip("]") for line in dynamic.splitlines()
                    if "(NEEDED)" in line)
    assert needed == ["libc.so.6", "libcorvane_c.so.1"]
    symbols = subprocess.run(["nm", "-D", "--defined-only", MODULE], check=True,
                             capture_output=True, text=True).stdout.split()
    assert symbols[2::3] == ["sqlite3_modcorvane_init"]


def test_values_are_the_numbers_their_texts_show():
    # Rounded results at their smallest magnitudes show -0.0 style texts: none may differ.
    db = connect()
    measurements(db, ref.seeded_rows(2000, seed=7))
    for r, name in enumerate(ref.NAMES):
        for text, value in db.execute(f"SELECT corvane_text({ARGS}, '{name}'), "
                                      f"corvane_value({ARGS}, '{name}') FROM m"):
            if text is None:
                assert value is None
            else:
                assert float(text) == value and math.copysign(1, float(text)) == math.copysign(
                    1, value), (name, text, value)
