# SPDX-License-Identifier: MIT
# test_clients.py - the tool's outputs as analysts' tools read them: Python's csv module,
# pandas and jsonschema (the schemas under docs/schemas). Run with pytest; CORVANE names the
# tool (default build/release/cli/corvane).
import csv
import io
import json
import os
import pathlib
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


def corvane(*args, status=0):
    run = subprocess.run([TOOL, *map(str, args)], capture_output=True)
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
