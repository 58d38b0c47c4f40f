# SPDX-License-Identifier: MIT
"""corvane.compute_many: equal to compute row by row, dtypes, broadcasting, rejected rows."""

import numpy as np
import pytest

import corvane

from rows import KEYS, assert_same, expected_by_compute, seeded_rows


@pytest.fixture(scope="module")
def seeded():
    rows = seeded_rows(100_000)
    return rows, expected_by_compute(*rows)


@pytest.mark.parametrize("threads", [1, 4])
def test_equal_to_compute_row_by_row(seeded, threads):
    rows, expected = seeded
    assert 5_000 < np.count_nonzero(expected["status"]) < 20_000
    assert_same(corvane.compute_many(*rows, threads=threads), expected)


def unaligned(column):
    # The same values one byte past an aligned buffer's start.
    buffer = np.zeros(column.nbytes + 1, np.uint8)
    array = np.ndarray(column.shape, column.dtype, buffer, 1)
    array[:] = column
    return array


# The library reads float64 weights and int32 integers in place, blocks of them in one call;
# other layouts it gets converted. Rows an int32 cannot hold are replaced by rejected ones.
@pytest.mark.parametrize("layout", ["in place", "unaligned", "out="])
def test_columns_the_library_reads_in_place(seeded, layout):
    (weight, *whole), _ = seeded
    fits = [np.where((c >= -(2**31)) & (c < 2**31) & (np.trunc(c) == c), c, 0) for c in whole]
    rows = [weight] + [c.astype(np.int32) for c in fits]
    if layout == "unaligned":
        rows = [unaligned(c) for c in rows]
    out = corvane.compute_many(*seeded_rows(len(weight), seed=3)) if layout == "out=" else None
    assert_same(corvane.compute_many(*rows, out=out), expected_by_compute(*rows))


def test_more_threads_than_rows():
    rows = seeded_rows(300, seed=7)
    assert_same(corvane.compute_many(*rows, threads=64), expected_by_compute(*rows))


# Rows every integer dtype can hold (int8 up to 127), whole weights for the integer dtypes.
SMALL = ([70, 20, 45], [120, 100, 127], [30, 8, 70], [100, 120, 127], [1, 2, 1])


@pytest.mark.parametrize("dtype", ["int8", "int16", "int32", "int64", "uint8", "uint16",
                                   "uint32", "uint64", "float16", "float32", "float64",
                                   "longdouble", ">i4", ">f8", "<i8"])
def test_every_numeric_dtype(dtype):
    columns = [np.array(c, dtype=dtype) for c in SMALL]
    assert_same(corvane.compute_many(*columns), expected_by_compute(*map(np.array, SMALL)))


def test_sequences_scalars_and_strided_arrays():
    expected = expected_by_compute(*map(np.array, SMALL))
    assert_same(corvane.compute_many(*SMALL), expected)
    assert_same(corvane.compute_many(*map(tuple, SMALL)), expected)
    strided = [np.repeat(np.array(c), 2)[::2] for c in SMALL]
    assert not strided[0].flags.c_contiguous
    assert_same(corvane.compute_many(*strided), expected)
    one = corvane.compute_many(70.0, 175, 30, 500, 1)
    assert one["fat_percent"].shape == () and one["fat_percent"] == 17.7
    assert one["status"] == 0 and one["obesity_level"] == 2


def test_broadcasting():
    weight = np.array([[60.0], [70.0]])  # 2 x 1
    height = np.array([160, 170, 180])    # 3
    out = corvane.compute_many(weight, height, 30, np.int16(500), 1)
    assert out["bmi"].shape == (2, 3)
    for i in range(2):
        for j in range(3):
            r = corvane.compute(weight[i, 0], height[j], 30, 500, 1)
            assert out["bmi"][i, j] == r.bmi and out["bmr"][i, j] == r.bmr
    with pytest.raises(ValueError, match=r"do not broadcast.*weight \(2,\).*height \(3,\)"):
        corvane.compute_many([60, 70], [160, 170, 180], 30, 500, 1)


def test_empty_inputs():
    out = corvane.compute_many([], [], [], [], [])
    assert all(out[key].shape == (0,) for key in KEYS)


def test_values_that_would_be_truncated_or_wrapped_are_rejected():
    n = 7
    height = np.array([170.0, 170.5, np.nan, 2.0**32 + 170, -0.0, 1e300, 170.0])
    age = np.array([30, 30, 30, 30, 30, 30, 2**32 + 30], dtype=np.int64)
    out = corvane.compute_many(np.full(n, 70.0), height, age, 500, np.uint64(1))
    bits = corvane.BAD_HEIGHT
    assert out["status"].tolist() == [0, bits, bits, bits, bits, bits, corvane.BAD_AGE]
    assert np.isnan(out["bmi"][1:]).all() and (out["obesity_level"][1:] == -1).all()
    huge = corvane.compute_many(70.0, 170, 30, 500, np.array([2**64 - 1], dtype=np.uint64))
    assert huge["status"].tolist() == [corvane.BAD_SEX]
    # 2^31 is the float32 nearest to 2^31 - 1: past the range, not the largest int32.
    edge = corvane.compute_many(70.0, np.array([2.0**31, -(2.0**31) - 256], dtype=np.float32),
                                30, np.array([2**31, 2**31 - 1], dtype=np.uint32), 1)
    assert edge["status"].tolist() == [corvane.BAD_HEIGHT | corvane.BAD_ADC,
                                       corvane.BAD_HEIGHT | corvane.BAD_ADC]
    # Python ints beyond int64 arrive as objects, beyond a double too.
    objects = corvane.compute_many([70.0, 70.0, 10**400], [170, 2**70, 170], 30, 500,
                                   [1, 1, 10**400])
    assert objects["status"].tolist() == [0, corvane.BAD_HEIGHT,
                                          corvane.BAD_WEIGHT | corvane.BAD_SEX]
    wide = corvane.compute_many([70.0, 70.0], [175, 10**400], 30, 500, 1)
    assert wide["status"].tolist() == [0, corvane.BAD_HEIGHT]


def test_object_columns_reject_what_compute_rejects():
    import fractions

    pd = pytest.importorskip("pandas")
    weight = np.array([70.0, None, pd.NA, fractions.Fraction(7001, 100), np.float32(70), 70,
                       70.0, 70.0, 70.0, 70.0], dtype=object)
    height = np.array([175, 175, 175, 175, 175.0, np.int16(175), None,
                       fractions.Fraction(351, 2),
                       fractions.Fraction(175) + fractions.Fraction(1, 10**20),
                       np.longdouble(175)], dtype=object)
    out = corvane.compute_many(weight, height, 30, 500, 1)
    n = len(weight)
    assert_same(out, expected_by_compute(weight, height, np.full(n, 30), np.full(n, 500),
                                         np.full(n, 1)))
    status = out["status"].tolist()
    assert status[1:3] == [corvane.BAD_WEIGHT] * 2
    assert status[6:9] == [corvane.BAD_HEIGHT] * 3
    assert status[0] == status[3] == status[4] == status[5] == status[9] == 0
    assert out["bmi"][3] == corvane.compute(70.01, 175, 30, 500, 1).bmi


def test_masked_entries_are_missing():
    weight = np.ma.masked_array([70.0, 70.0, 0.0], mask=[False, True, False])
    age = np.ma.masked_array([30, 30, 30], mask=[False, False, True])
    out = corvane.compute_many(weight, 175, age, 500, 1)
    assert out["status"].tolist() == [0, corvane.BAD_WEIGHT, corvane.BAD_WEIGHT | corvane.BAD_AGE]
    assert np.isnan(out["bmi"][1:]).all() and out["bmi"][0] == 22.8
    none_masked = corvane.compute_many(np.ma.masked_array([70.0]), 175, 30, 500, 1)
    assert none_masked["status"].tolist() == [0]


SEX_TEXTS = ["1", "2", "m", "M", "male", "Female", "f", " F\t", "x", "3", "", "99999999999"]
SEX_CODES = [1, 2, 1, 1, 1, 2, 2, 2, None, 3, None, None]


@pytest.mark.parametrize("kind", ["object", "str", "mixed", "categorical"])
def test_sex_spellings_in_columns(kind):
    if kind == "object":
        sex = np.array(SEX_TEXTS, dtype=object)
    elif kind == "str":
        sex = np.array(SEX_TEXTS)
        assert sex.dtype.kind == "U"
    elif kind == "mixed":
        sex = np.array(SEX_TEXTS[:4] + [1, 2.0, np.int8(2)] + SEX_TEXTS[7:], dtype=object)
    else:
        pd = pytest.importorskip("pandas")
        sex = pd.Categorical(SEX_TEXTS)
    n = len(SEX_TEXTS)
    out = corvane.compute_many(70.0, np.arange(n) + 150, 30, 500, sex)
    for i, code in enumerate(SEX_CODES):
        if code in (1, 2):
            assert out["status"][i] == 0, i
            assert out["bmr"][i] == corvane.compute(70.0, 150 + i, 30, 500, code).bmr
        else:
            assert out["status"][i] == corvane.BAD_SEX, i
    strided = corvane.compute_many(70.0, 175, 30, 500, np.array(["m", "x", "f"])[::2])
    assert strided["status"].tolist() == [0, 0]


@pytest.mark.parametrize("value, match", [
    (np.array([True]), "dtype bool"),
    (np.array(["170"]), "dtype <U3"),
    (np.array([1 + 0j]), "dtype complex128"),
    ([170, "170"], "dtype <U21"),
    (np.array([170, "170"], dtype=object), "height must be a real number, not str"),
    (np.array([170, True], dtype=object), "height must be a real number, not bool"),
    (np.array(["2026-12-24"], dtype="datetime64[D]"), "dtype datetime64"),
])
def test_columns_that_are_not_numbers(value, match):
    with pytest.raises(TypeError, match=match):
        corvane.compute_many(70.0, value, 30, 500, 1)


@pytest.mark.parametrize("threads, error, match", [
    (0, ValueError, "threads must be from 1 to 1024, not 0"),
    (-1, ValueError, "not -1"),
    (2**31, ValueError, "not 2147483648"),
    (np.uint64(2**63), ValueError, "not 9223372036854775808"),
    (2.0, TypeError, "threads must be an int, not float"),
    (True, TypeError, "threads must be an int, not bool"),
])
def test_bad_thread_counts(threads, error, match):
    with pytest.raises(error, match=match):
        corvane.compute_many(70.0, 175, 30, 500, 1, threads=threads)


def test_out_is_written_and_returned():
    rows = seeded_rows(3000, seed=11)
    expected = corvane.compute_many(*rows)
    other = corvane.compute_many(*seeded_rows(3000, seed=12))
    kept = {key: other[key] for key in KEYS}
    again = corvane.compute_many(*rows, out=other, threads=3)
    assert again is other
    assert all(again[key] is kept[key] for key in KEYS)  # the same arrays, written over
    assert_same(again, expected)


@pytest.mark.parametrize("change, match", [
    (lambda o: o.pop("bmi"), "out lacks 'bmi'"),
    (lambda o: o.update(bmi=o["bmi"].astype(np.float32)), r"out\['bmi'\] must be .*float64"),
    (lambda o: o.update(status=o["status"][:2]),
     r"shape \(3,\), not a uint8 array of shape \(2,\)"),
    (lambda o: o.update(bmr=np.repeat(o["bmr"], 2)[::2]), "not contiguous"),
    (lambda o: o["fat_mass"].setflags(write=False), "read-only"),
    (lambda o: o.update(bmi=[1.0, 2.0, 3.0]), "not a list"),
])
def test_out_that_does_not_fit(change, match):
    out = corvane.compute_many([70.0] * 3, 175, 30, 500, 1)
    change(out)
    with pytest.raises(ValueError, match=match):
        corvane.compute_many([70.0] * 3, 175, 30, 500, 1, out=out)
    with pytest.raises(TypeError, match="out must be a result of compute_many"):
        corvane.compute_many(70.0, 175, 30, 500, 1, out=[1])


# An out array over an input's memory, shifted by a row, would overwrite rows not yet read.
@pytest.mark.parametrize("shift", [0, 1])
def test_out_over_an_input_is_refused(shift):
    rows = seeded_rows(1000, seed=13)
    memory = np.empty(1001)
    weight = memory[:1000]
    weight[:] = rows[0]
    out = corvane.compute_many(*rows)
    out["bmi"] = memory[shift:shift + 1000]
    with pytest.raises(ValueError, match=r"out\['bmi'\] shares its memory with the weight input"):
        corvane.compute_many(weight, *rows[1:], out=out)


def test_gil_is_released():
    # A second Python thread makes progress while a long call runs.
    import threading

    rows = [np.resize(np.array(c, dtype=np.float64), 2_000_000) for c in SMALL]
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(1)
            done.wait(0.001)

    thread = threading.Thread(target=tick)
    thread.start()
    before = len(ticks)
    try:
        corvane.compute_many(*rows)
        during = len(ticks) - before
    finally:
        done.set()
        thread.join()
    assert during >= 3


def test_rows_are_whole_when_threads_cannot_start():
    # Under an address-space limit that leaves no room for a thread's stack, the calling
    # thread computes every part itself (in a child process: the limit is process-wide).
    import subprocess
    import sys

    script = """
import resource, threading, numpy as np, corvane
g = np.random.default_rng(3); n = 20000
cols = (g.uniform(1, 230, n), g.integers(0, 280, n), g.integers(0, 125, n),
        g.integers(0, 1005, n), g.integers(0, 4, n))
want = corvane.compute_many(*cols)
size = int(open("/proc/self/status").read().split("VmSize:")[1].split()[0]) * 1024
resource.setrlimit(resource.RLIMIT_AS, (size + (6 << 20), resource.RLIM_INFINITY))
try:
    threading.Thread(target=lambda: None).start()
    raise SystemExit("a thread still starts: the limit proves nothing")
except RuntimeError:
    pass
got = corvane.compute_many(*cols, threads=8)
assert all(np.array_equal(got[k], want[k], equal_nan=True) for k in want)
"""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr


def test_ctrl_c_stops_a_long_call():
    # SIGINT while the rows are being computed: the call ends with KeyboardInterrupt before
    # its rows are done, not after them. Only the status is written (the extension's call,
    # as compute_many makes it), so that 200 M rows fit in 200 MB; inputs are broadcast
    # scalars. The signal is sent once the first rows are done, not after a fixed time, which
    # a fast processor can outrun: then it came after the call and nothing was printed.
    import subprocess
    import sys

    script = """
import os, signal, threading, time, numpy as np, corvane
from corvane import _corvane
# Python keeps SIGINT ignored when it starts so, as under a shell's background job.
signal.signal(signal.SIGINT, signal.default_int_handler)
rows = 200_000_000
status = np.full(rows, 255, np.uint8)
inputs = tuple(np.broadcast_to(np.array(v), rows) for v in (70.0, 175, 30, 500, 1))
def interrupt():
    while status[0] == 255:
        time.sleep(0.001)
    os.kill(os.getpid(), signal.SIGINT)
threading.Thread(target=interrupt, daemon=True).start()
try:
    _corvane.compute_many(inputs, (None,) * 5, (None,) * 16, None, status, rows, 2)
except KeyboardInterrupt:
    done = int(np.count_nonzero(status == 0))
    print("interrupted", done, rows)
"""
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         timeout=300)
    assert run.returncode == 0, run.stderr
    word, done, rows = run.stdout.split()
    assert word == "interrupted"
    assert 0 < int(done) < int(rows)
