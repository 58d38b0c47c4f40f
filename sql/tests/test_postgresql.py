# SPDX-License-Identifier: MIT
"""The corvane extension in a real PostgreSQL server that the tests start: the SQL files and
their expected output (pg_regress), the frozen table and seeded rows through every function
against the C interface's records in several lc_numeric settings, arguments of every type,
and a parallel query equal to a serial one."""

from __future__ import annotations

import json
import math
import os
import subprocess
from pathlib import Path

import pytest

import pg_server
import reference as ref
from reference import ADC, AGE, HEIGHT, SEX, WEIGHT

frozen = ref.frozen
TESTS = ref.ROOT / "sql" / "postgresql" / "tests"
DATABASE = "corvane_test"
ARGS = "weight, height, age, adc, sex"


@pytest.fixture(scope="module")
def server():
    # The cluster's default lc_numeric has a two-byte separator and the server process a comma
    # locale: neither may reach a text.
    s = pg_server.Server(locale_numeric="ps_AF.UTF-8", server_locale="de_DE.UTF-8")
    try:
        s.psql(f"CREATE DATABASE {DATABASE}")
        s.psql("CREATE EXTENSION corvane", database=DATABASE)
        yield s
        assert s.alive()
        for crash in ("terminated by signal", "was terminated", "PANIC"):
            assert crash not in s.log_text(), s.log_text()[-3000:]
    finally:
        s.stop()


def test_sql_files_give_their_expected_output(server, tmp_path):
    regress = Path(pg_server.pg_config("pkglibdir")) / "pgxs/src/test/regress/pg_regress"
    names = sorted(p.stem for p in (TESTS / "sql").glob("*.sql"))
    assert names
    result = subprocess.run(
        [str(regress), f"--host={server.socket}", "--user=postgres", "--dbname=corvane_regress",
         "--load-extension=corvane", f"--inputdir={TESTS}", f"--outputdir={tmp_path}",
         f"--bindir={pg_server.pg_config('bindir')}", *names],
        capture_output=True, text=True)
    diffs = tmp_path / "regression.diffs"
    assert result.returncode == 0, result.stdout + (diffs.read_text() if diffs.exists() else "")


def number_text(value: float) -> str:
    """A weight as PostgreSQL reads it back exactly: the shortest round trip, or its names."""
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "Infinity" if value > 0 else "-Infinity"
    return repr(value)


def load(server, table: str, rows) -> None:
    """rows into table (id, weight float8, weight_n numeric, height, age, adc, sex)."""
    data = "".join(f"{i}\t{number_text(r[0])}\t{number_text(r[0])}\t" +
                   "\t".join(str(v) for v in r[1:]) + "\n" for i, r in enumerate(rows))
    server.psql("", database=DATABASE, stdin=(
        f"DROP TABLE IF EXISTS {table};\n"
        f"CREATE TABLE {table} (id int PRIMARY KEY, weight float8, weight_n numeric, "
        "height int, age int, adc int, sex int);\n"
        f"COPY {table} FROM STDIN;\n{data}\\.\n"))


def rows_of(result: subprocess.CompletedProcess):
    return [line.split("\t") for line in result.stdout.splitlines()]


def null(text: str):
    return None if text == "" else text


@pytest.fixture(scope="module")
def frozen_rows(server):
    rows = frozen.all_inputs()
    load(server, "frozen", rows)
    return rows


@pytest.mark.parametrize("lc_numeric", ["de_DE.UTF-8", "ps_AF.UTF-8", "C"])
def test_frozen_table_in_every_numeric_locale(server, frozen_rows, lc_numeric):
    rows = frozen_rows
    columns = ", ".join(f'r."{n}"' for n in ref.NAMES)
    result = server.psql(
        f"SET lc_numeric = '{lc_numeric}'; SELECT to_char(1.5, 'FM9D9'); "
        f"SELECT {columns}, r.\"obesityLevel\" FROM frozen f, "
        "LATERAL corvane(f.weight, f.height, f.age, f.adc, f.sex) r ORDER BY f.id",
        database=DATABASE)
    separator, *records = rows_of(result)
    assert separator == [{"de_DE.UTF-8": "1,5", "ps_AF.UTF-8": "1٫5", "C": "1.5"}[lc_numeric]]
    lines = [frozen.line(r[:ref.RESULTS], int(r[ref.RESULTS]), *rows[i])
             for i, r in enumerate(records)]
    actual, digests = frozen.block_digests(lines), frozen.digests()
    differing = [b for b in range(frozen.BLOCKS) if actual[b] != digests[b]]
    assert not differing, f"record {differing[0] * 50}: {lines[differing[0] * 50]}"


# The same rows with the inputs as other types: each must give the records the C interface
# gives for the values the table holds.
TYPED_ARGS = {
    "float8 and integer": "weight, height, age, adc, sex",
    "numeric and other widths": "weight_n, height::bigint, age::numeric(14, 3), adc::smallint, "
                                "sex::real",
    "texts": "weight_n::text, height::text, age::text, adc::varchar, sex::text",
}


@pytest.mark.parametrize("given", TYPED_ARGS)
def test_seeded_rows_through_every_function(server, given, tmp_path):
    rows = ref.seeded_rows()
    tool_lines = ref.tool_json_lines(rows, tmp_path) if ref.TOOL.exists() else None
    if tool_lines is None and os.environ.get("CI") == "true":
        pytest.fail(f"{ref.TOOL} is not built: corvane_json cannot be compared with the tool")
    load(server, "seeded", rows)
    args = TYPED_ARGS[given]
    weight = "weight_n::text" if "weight_n" in args else "weight::text"
    texts = ", ".join(f"corvane_text({args}, '{n}')" for n in ref.NAMES)
    values = ", ".join(f"corvane_value({args}, '{n}')" for n in ref.NAMES)
    result = server.psql(
        f"SELECT {weight}, {texts}, {values}, corvane_obesity_level({args}), "
        f"corvane_json({args}), corvane_rejection({args}), (corvane({args})).\"bmr\" "
        "FROM seeded ORDER BY id", database=DATABASE, options=["-P", "null=NULL"])
    for i, got in enumerate(rows_of(result)):
        got = [None if v == "NULL" else v for v in got]
        held = (float(got[0]),) + rows[i][1:]
        want = ref.expected(*held)
        n = ref.RESULTS
        assert got[1:1 + n] == (want.texts or [None] * n), held
        assert [None if v is None else float(v) for v in got[1 + n:1 + 2 * n]] == (
            want.values or [None] * n), held
        assert got[1 + 2 * n] == (None if want.obesity_level is None else
                                  str(want.obesity_level)), held
        if tool_lines is not None:
            assert (got[2 + 2 * n] and json.loads(got[2 + 2 * n])) == (
                tool_lines[i] and json.loads(tool_lines[i])), held
        assert got[3 + 2 * n] == want.rejection, held
        assert got[4 + 2 * n] == (want.texts and want.texts[ref.NAMES.index("bmr")]), held


# A value that is no value of its kind is named first, in the tool's words (quoted when it is
# a text, its type named when it is neither text nor number); one beyond its C type is out of
# range in the library's words.
CASES = [
    ("70, 175.5, 30, 500, 1", "height 175.5 is not a whole number"),
    ("70, 175.5::float8, 30, 500, 1", "height 175.5 is not a whole number"),
    ("70, 175, 30.5::real, 500, 1", "age 30.5 is not a whole number"),
    ("70, 175, 30, 500, 'Infinity'::float8", "sex inf is not a whole number"),
    ("70, 175, 30, 5000000000, 1", ref.rejected_input(ADC, "5000000000")),
    ("70, 175, 30, 500, 2147483648", ref.rejected_input(SEX, "2147483648")),
    ("70, 175, 30, 500, -2147483649::numeric", ref.rejected_input(SEX, "-2147483649")),
    ("70, 175, 30, 500, 1.00000000000000000001",
     "sex 1.00000000000000000001 is not a whole number"),
    ("1e400, 175, 30, 500, 1", ref.rejected_input(WEIGHT, "1" + "0" * 400)),
    ("'1e-400'::text, 175, 30, 500, 1", ref.rejected_input(WEIGHT, "1e-400")),
    ("9007199254740993, 175, 30, 500, 1", ref.rejected_input(WEIGHT, "9007199254740993")),
    ("'NaN'::float8, 175, 30, 500, 1", ref.expected(math.nan, 175, 30, 500, 1).rejection),
    ("'-Infinity'::numeric, 175, 30, 500, 1",
     ref.expected(-math.inf, 175, 30, 500, 1).rejection),
    ("70, '175,5', 30, 500, 1", 'height "175,5" is not a whole number'),
    ("'70,5', 175, 30, 500, 1", 'weight "70,5" is not a number'),
    ("70, 175, 30, 500, 'man'", 'sex "man" is not 1, 2, m, f, male or female'),
    ("70, 175, 30, 500, false", "sex f::boolean is not a whole number"),
    ("70, 175, 30, 500, '{1}'::int[]", "sex {1}::integer[] is not a whole number"),
    ("70, 175, 30, 500, point(1, 2)", "sex (1,2)::point is not a whole number"),
    ("0, 175.5, 30, 500, 3",
     "height 175.5 is not a whole number; " + ref.expected(0, 175, 30, 500, 3).rejection),
    ("70, 175, 30, 500, '1'", None),
    ("70, 175, 30, 500, ' Male '", None),
    ("70, 175, 30, 500, 'F'::varchar", None),
    ("70, 175, 30, 500, 'male'::name", None),
    ("70.5::real, 175, 30, 500, 1", None),
    ("'  70.5 '::text, ' 175 '::text, '+30'::text, '500.000'::text, '1'::text", None),
]


@pytest.mark.parametrize("args, rejection", CASES, ids=[c[0] for c in CASES])
def test_arguments_of_any_type_are_read_or_rejected(server, args, rejection):
    result = server.psql(f"SELECT corvane_rejection({args}), corvane_text({args}, 'bmi') "
                         f"IS NULL, corvane_value({args}, 'bmi') IS NULL, "
                         f"corvane_json({args}) IS NULL", database=DATABASE,
                         options=["-P", "null=NULL"])
    sentence, *nulls = rows_of(result)[0]
    assert sentence == (rejection or "NULL")
    assert nulls == ["t" if rejection else "f"] * 3
    assert server.alive()


BIG_ROWS = 2_000_000


def test_parallel_workers_give_the_serial_aggregates(server):
    # Spread over the accepted space, every 97th row rejected; uniform enough for the planner.
    server.psql(
        "DROP TABLE IF EXISTS big; "
        "CREATE UNLOGGED TABLE big AS SELECT i AS id, "
        "CASE WHEN i % 97 = 0 THEN 0 ELSE ((i::bigint * 7919) % 220000 + 1) / 1000.0::float8 "
        "END AS weight, (i * 31) % 270 + 1 AS height, (i * 17) % 120 + 1 AS age, "
        "(i * 13) % 1000 + 1 AS adc, i % 2 + 1 AS sex "
        f"FROM generate_series(1, {BIG_ROWS}) i; ANALYZE big", database=DATABASE)
    texts = ", ".join(f"sum(hashtextextended(r.\"{n}\", 0))" for n in ref.NAMES)
    query = (f"SELECT count(*), count(r.bmi), {texts}, sum(r.\"obesityLevel\"), "
             f"sum(corvane_value(b.weight, b.height, b.age, b.adc, b.sex, 'fatPercent')::numeric), "
             "sum(corvane_obesity_level(b.weight, b.height, b.age, b.adc, b.sex)), "
             "count(corvane_rejection(b.weight, b.height, b.age, b.adc, b.sex)) "
             "FROM big b, LATERAL corvane(b.weight, b.height, b.age, b.adc, b.sex) r")
    serial = server.psql(f"SET max_parallel_workers_per_gather = 0; {query}",
                         database=DATABASE).stdout
    parallel_settings = ("SET max_parallel_workers_per_gather = 4; "
                         "SET force_parallel_mode = on; SET parallel_setup_cost = 0; "
                         "SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0; "
                         "SET parallel_leader_participation = off; ")
    plan = server.psql(f"{parallel_settings} EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF) {query}",
                       database=DATABASE).stdout
    assert "Gather" in plan and "Workers Planned: 4" in plan, plan
    assert "Workers Launched: 4" in plan, plan
    parallel = server.psql(f"{parallel_settings} {query}", database=DATABASE).stdout
    assert parallel == serial
    counts = serial.split("\t")
    assert int(counts[0]) == BIG_ROWS
    assert int(counts[1]) + int(counts[-1]) == BIG_ROWS and int(counts[-1]) >= BIG_ROWS // 97
