# SPDX-License-Identifier: MIT
# test_clients.py - the tool's outputs as analysts' tools read them: Python's csv module,
# pandas and jsonschema (the schemas under docs/schemas). Run with pytest; CORVANE names the
# tool (default build/release/cli/corvane).
import copy
import csv
import io
import json
import os
import pathlib
import random
import subprocess

import jsonschema
import pandas
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[3]
DATA = ROOT / "cli" / "tests" / "data"
SCHEMAS = ROOT / "docs" / "schemas"
TOOL = os.environ.get("CORVANE", str(ROOT / "build" / "release" / "cli" / "corvane"))
RESULTS = ["bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent",
           "subcutaneousFatPercent", "proteinPercent", "visceralFatLevel", "bmr", "bodyAge",
           "standardWeight", "weightDifference", "fatMass", "leanBodyMass", "muscleMass",
           "proteinMass"]


def corvane(*args, status=0, stdin=None):
    run = subprocess.run([TOOL, *map(str, args)], capture_output=True, input=stdin)
    assert run.returncode == status, run.stderr.decode()
    return run.stdout.decode("utf-8")


def schema(name):
    return json.loads((SCHEMAS / name).read_text())


def rows(text, delimiter=","):
    return list(csv.DictReader(io.StringIO(text, newline=""), delimiter=delimiter))


# The same six measurements as each tool writes them; every one must give the plain file's rows.
DIALECTS = [
    ("german.csv", ";", []),
    ("tab.tsv", "\t", []),
    ("utf16.txt", "\t", []),
    ("bom-crlf.csv", ",", []),
    ("latin1.csv", ";", ["--encoding", "latin1", "--column", "weight=Gewicht", "--column",
                          "height=Größe", "--column", "age=Alter", "--column", "sex=Geschlecht"]),
]


@pytest.mark.parametrize("name,delimiter,options", DIALECTS)
def test_each_dialect_gives_the_plain_files_rows(name, delimiter, options):
    reference = rows(corvane("batch", DATA / "dialects.csv", "-q"))
    got = rows(corvane("batch", DATA / name, "-q", *options), delimiter)
    assert len(got) == len(reference) == 6
    for want, row in zip(reference, got):
        carried = row.get("name", row.get("Name"))
        assert carried == want["name"], name  # decoded to the same Unicode text
        assert float(row["weight"].replace(",", ".")) == float(want["weight"])
        for field in RESULTS + ["obesityLevel", "status", "detail"]:
            assert row[field] == want[field], (name, row["id"], field)


def test_pandas_reads_numbers_as_numbers():
    texts = pandas.read_csv(io.StringIO(corvane("batch", DATA / "mixed.csv", "-q")), dtype=str,
                            keep_default_na=False)
    csv_numbers = pandas.read_csv(io.StringIO(corvane("batch", DATA / "mixed.csv", "-q",
                                                      "--numbers")))
    jsonl_numbers = pandas.read_json(io.StringIO(corvane("batch", DATA / "mixed.csv", "-q",
                                                         "--numbers", "-f", "jsonl")), lines=True)
    for frame in (csv_numbers, jsonl_numbers):
        for field in RESULTS:
            assert pandas.api.types.is_numeric_dtype(frame[field]), field
        assert len(frame) == len(texts) == 13
    # Row by row, the numbers are the values the texts show.
    for i, row in texts.iterrows():
        for field in RESULTS:
            if row["status"] != "ok":
                assert pandas.isna(csv_numbers.at[i, field])
                assert pandas.isna(jsonl_numbers.at[i, field])
                continue
            assert csv_numbers.at[i, field] == float(row[field]), (i, field)
            assert jsonl_numbers.at[i, field] == float(row[field]), (i, field)
    # The inputs of computed rows are numbers too (invalid rows keep the text as written).
    ok = jsonl_numbers[jsonl_numbers.status == "ok"]
    assert all(isinstance(v, (int, float)) for v in ok["weight"].tolist() + ok["sex"].tolist())


def lines(text):
    return [json.loads(line) for line in text.splitlines()]


def test_outputs_follow_their_schemas():
    compute = json.loads(corvane("compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500",
                                 "-s", "m", "--format", "json"))
    jsonschema.validate(compute, schema("compute.schema.json"))
    compute_numbers = json.loads(corvane("compute", "-w", "70", "-H", "175", "-a", "30", "-i",
                                         "500", "-s", "m", "--format", "json", "--numbers"))
    jsonschema.validate(compute_numbers, schema("compute-numbers.schema.json"))
    assert compute_numbers["fatPercent"] == 17.7 and compute_numbers["bmr"] == 1555
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(compute, schema("compute-numbers.schema.json"))
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(compute_numbers, schema("compute.schema.json"))
    batch = schema("batch.schema.json")
    numbers = schema("batch-numbers.schema.json")
    for name, _, options in DIALECTS + [("mixed.csv", ",", []), ("dialects.csv", ",", [])]:
        for row in lines(corvane("batch", DATA / name, "-q", "-f", "jsonl", *options)):
            jsonschema.validate(row, batch)
        for row in lines(corvane("batch", DATA / name, "-q", "-f", "jsonl", "--numbers",
                                 *options)):
            jsonschema.validate(row, numbers)
    # Under a locale the texts carry its separator, and still follow the schema.
    if subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower().count(
            "de_de.utf"):
        for row in lines(corvane("--locale", "de_DE.UTF-8", "batch", DATA / "dialects.csv", "-q",
                                 "-f", "jsonl")):
            jsonschema.validate(row, batch)
            assert row["status"] != "ok" or "," in row["fatPercent"]
    check = json.loads(corvane("check", DATA / "device.csv", "--format", "json", status=1))
    jsonschema.validate(check, schema("check.schema.json"))
    assert check["summary"][0]["largestDifference"] == -11.5


def test_schemas_refuse_the_other_form():
    # Not vacuous: text results fail the numbers schema and the other way round.
    text_row = lines(corvane("batch", DATA / "dialects.csv", "-q", "-f", "jsonl"))[0]
    number_row = lines(corvane("batch", DATA / "dialects.csv", "-q", "-f", "jsonl",
                               "--numbers"))[0]
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(text_row, schema("batch-numbers.schema.json"))
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(number_row, schema("batch.schema.json"))
    broken = dict(text_row, status="fine")
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(broken, schema("batch.schema.json"))


def test_check_csv_is_one_table():
    table = pandas.read_csv(io.StringIO(corvane("check", DATA / "device.csv", "--format", "csv",
                                                status=1)))
    findings = table[table.status != "summary"]
    summary = table[table.status == "summary"].set_index("field")
    assert list(findings.line) == [3, 4, 5, 5, 6]
    assert summary.at["fatPercent", "largestDifference"] == -11.5
    assert summary.at["obesityLevel", "notANumber"] == 1
    assert list(csv.reader(io.StringIO(corvane("check", DATA / "device.csv", "--format",
                                               "csv", status=1))))[1][:6] == [
        "3", "fatPercent", "17.70e0", "29.200000", "-11.5", "differs"]


def have_locale(name):
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    return name.lower().replace("utf-8", "utf8") in listed


# A thousand rows of every kind: accepted, out of range, beyond a double or 64 bits, malformed,
# with cells that are not UTF-8, in both decimal notations. Seeded, so a failure repeats.
def varied_rows(delimiter=","):
    rng = random.Random(20261226)
    weights = ["70", "0", "220", "220.0001", "-0", "1e999", "1e-400", "-1e999", "1e-320",
               "nan", "70kg", "", " 70 ", "+70", "1.77e1", "300", "0x10", "70,5"]
    wholes = ["175", "0", "271", "99999999999", "99999999999999999999", "-5", "175.0",
              "175.5", "", "x", "+3", "1.000"]
    sexes = ["1", "2", "m", "female", "3", "0", "x", "99999999999999999999"]
    notes = [b"plain", b"\xff\xfe", b"caf\xe9", "\u00e9t\u00e9".encode(), b"\x1b[2J", b"",
             b"\xed\xa0\x80", b"\xf4\x90\x80\x80"]
    def cell(value):
        value = value.encode() if isinstance(value, str) else value
        if delimiter.encode() in value or b'"' in value:
            return b'"' + value.replace(b'"', b'""') + b'"'
        return value
    out = [delimiter.join(["id", "weight", "height", "age", "adc", "sex", "note"]).encode()]
    for i in range(1000):
        w = rng.choice(weights) if rng.random() < 0.3 else "%.1f" % rng.uniform(1, 220)
        if delimiter == ";":
            w = w.replace(".", ",")
        h = rng.choice(wholes) if rng.random() < 0.2 else str(rng.randint(1, 270))
        a = rng.choice(wholes) if rng.random() < 0.2 else str(rng.randint(1, 120))
        d = rng.choice(wholes) if rng.random() < 0.2 else str(rng.randint(1, 1000))
        s = rng.choice(sexes) if rng.random() < 0.2 else str(rng.randint(1, 2))
        fields = [str(i), w, h, a, d, s, rng.choice(notes)]
        out.append(delimiter.encode().join(cell(f) for f in fields))
    return b"\n".join(out) + b"\n"


def test_every_kind_of_row_follows_its_schema():
    # One validator per schema: jsonschema.validate checks the schema itself on every call.
    text = jsonschema.Draft202012Validator(schema("batch.schema.json"))
    numbers = jsonschema.Draft202012Validator(schema("batch-numbers.schema.json"))
    runs = [([], ","), (["--numbers"], ","), ([], ";"), (["--numbers"], ";")]
    for locale in ("de_DE.UTF-8", "ps_AF.UTF-8"):
        if have_locale(locale):
            runs.append((["--locale", locale], ","))
        elif os.environ.get("CI"):
            pytest.fail(locale + " missing (ci/deps.sh generates it)")
    statuses = set()
    for options, delimiter in runs:
        locale = options[:2] if options[:1] == ["--locale"] else []
        args = options[2:] if locale else options
        out = corvane(*locale, "batch", "-q", "-f", "jsonl", *args, stdin=varied_rows(delimiter))
        rows = lines(out)
        assert len(rows) == 1000
        for row in rows:
            (numbers if "--numbers" in args else text).validate(row)
            statuses.add(row["status"])
            if row["detail"].endswith("bytes that are not UTF-8 replaced by U+FFFD"):
                statuses.add("replaced")
    assert statuses == {"ok", "rejected", "invalid", "replaced"}


def ok_row(*options):
    return lines(corvane("batch", DATA / "dialects.csv", "-q", "-f", "jsonl", *options))[0]


@pytest.mark.parametrize("key,value", [
    ("sex", 7), ("weight", -5), ("weight", 0), ("weight", 220.5), ("adc", 5000), ("height", 0),
    ("age", 175.5), ("height", "175"), ("fatPercent", "17 garbage 700000"),
    ("fatPercent", "1e+300000"), ("fatPercent", "-17.700000"), ("fatPercent", "17.7"),
    ("bmr", "-0"), ("bmr", "1555.0"), ("bodyAge", "-3"), ("obesityLevel", 5),
    ("obesityLevel", None), ("detail", "something"), ("status", "fine"), ("bmi", None),
])
def test_the_text_schema_refuses_wrong_rows(key, value):
    row = ok_row()
    assert row["status"] == "ok"
    jsonschema.validate(row, schema("batch.schema.json"))
    wrong = copy.deepcopy(row)
    wrong[key] = value
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(wrong, schema("batch.schema.json"))


@pytest.mark.parametrize("key,value", [
    ("bmr", 1555.5), ("bmi", -1), ("fatPercent", "17.7"), ("visceralFatLevel", 7.5),
    ("bodyAge", None), ("sex", 3),
])
def test_the_numbers_schema_refuses_wrong_rows(key, value):
    row = ok_row("--numbers")
    jsonschema.validate(row, schema("batch-numbers.schema.json"))
    wrong = dict(row, **{key: value})
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(wrong, schema("batch-numbers.schema.json"))


def test_check_and_compute_in_every_case_follow_their_schemas():
    compute = schema("compute.schema.json")
    numbers = schema("compute-numbers.schema.json")
    for args in (["-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"],
                 ["-w", "220", "-H", "1", "-a", "120", "-i", "1000", "-s", "2"],
                 ["-w", "1e-320", "-H", "270", "-a", "1", "-i", "1", "-s", "f"]):
        jsonschema.validate(json.loads(corvane("compute", *args, "--format", "json")), compute)
        jsonschema.validate(json.loads(corvane("compute", *args, "--format", "json",
                                               "--numbers")), numbers)
    rows = (b"weight,height,age,adc,sex,fatPercent,bmr,note\n"
            b"70,175,30,500,1,17.7" + b"0" * 330 + b"1,1555,\xff\n"
            b"70,175,30,500,1,x,1554,\n"
            b"70,175,30,500,1,,,\n"
            b"0,175,30,500,1,1,1,\n"
            b"70kg,175,30,500,1,1,1,\n")
    report = json.loads(corvane("check", "-", "--format", "json", status=1, stdin=rows))
    jsonschema.validate(report, schema("check.schema.json"))
    assert [d["status"] for d in report["differences"]] == [
        "differs", "not a number", "differs", "rejected", "invalid"]
