# SPDX-License-Identifier: MIT
"""What a numpy transcription of the model gets wrong, against compute_many, bit for bit.

    python3 python/bench/naive_numpy.py [--rows N]

The model's formulas written with numpy, operation by operation in the library's order, then
the one-decimal reductions three ways: as the library makes them (the tenfold value cut to an
integer, then divided by 10), with np.trunc in place of the cut, and with np.round for the
rounded results. Over N realistic rows (the bodies of python/bench/compute_many.py), the rows
where any of the sixteen results differs from compute_many's in any bit are counted. The
first way must give none: that is what shows the transcription itself is faithful, so the
other two counts are the traps alone. A benchmark for the documentation, not a test.
"""

from __future__ import annotations

import argparse

import numpy as np

import corvane

F8 = np.float64


def cut(x: np.ndarray) -> np.ndarray:
    # The library's reductions end in an integer: its tenths are +0.0 when they are 0.
    return x.astype(np.int32) / 10


def library_truncated(x: np.ndarray) -> np.ndarray:
    return cut(x * 10)


def library_rounded(x: np.ndarray) -> np.ndarray:
    return cut(x * 10 + 0.5)


def trunc_truncated(x: np.ndarray) -> np.ndarray:
    return np.trunc(x * 10) / 10  # -0.0 for every value in (-0.1, 0)


def trunc_rounded(x: np.ndarray) -> np.ndarray:
    return np.trunc(x * 10 + 0.5) / 10


def round_rounded(x: np.ndarray) -> np.ndarray:
    return np.round(x, 1)  # half to even, and -12.04 gives -12.0 where the library shows -11.9


def where(condition, a, b):
    return np.where(condition, F8(a), F8(b)) if np.isscalar(a) and np.isscalar(b) else \
        np.where(condition, a, b)


def clamp_below(x, low):
    return np.where(x < low, low, x)


def clamp_above(x, high):
    return np.where(x > high, high, x)


def half_toward_zero(x):
    return (x + 0.5).astype(np.int32)


def model(weight, height, age, adc, sex, truncated, rounded):
    """The sixteen shown values, in the record's order, of accepted inputs."""
    male = sex == 1
    a = adc.astype(F8)
    y = age.astype(F8)
    metres = height.astype(F8) / 100
    square = metres * metres
    bmi = truncated(weight / square)

    # Water, from age 5.
    divisor = a * where(male, 2.688, 2.467)
    divisor = divisor - where(male, 78.28, 75.37)
    divisor = divisor * bmi
    water = 1000000 / divisor
    water = water - where(male, 10058, 14215) / a
    water = water - y * where(male, 0.05, 0.034)
    water = water + where(male, 47.1, 43.2)
    water = clamp_above(clamp_below(water, 20), 70)
    water = np.where(age >= 5, water, 60.0)

    # Fat, from age 10.
    common = where(male, 13176, 18911) / a
    divisor = a * where(male, 1.966, 1.803)
    divisor = divisor - where(male, 58.46, 45.22)
    divisor = divisor * bmi
    common = common - 1000000 / divisor
    young = age < 15
    fat_young = common - y * where(male, 1.8, 0.485)
    fat_young = fat_young + where(male, 67.04, 49.1)
    fat_old = common + y * where(male, 0.067, 0.046)
    fat_old = fat_old + where(male, 36.79, 41.5)
    fat = np.where(young, fat_young, fat_old)
    fat = clamp_below(clamp_above(fat, 50), 5)
    fat = np.where(age >= 10, fat, 5.0)

    # Bone, from age 10.
    t = 2 - a * 0.00055
    t = t * metres
    t = t + weight * 0.015
    bone_male = np.where(young, (t + y * 0.035) - 1.79, t - 1.15)
    t = 4.99 - a * 0.00284
    t = t * metres
    t = t + (a * 0.000022) * weight
    t = t + a * 0.0012
    bone_female = t - 4.45
    bone = np.where(male, bone_male, bone_female)
    bone = clamp_below(bone, weight * 0.02)
    bone = clamp_above(bone, weight * 0.15)
    bone = clamp_below(bone, 1)
    bone = np.where(age >= 10, bone, 1.0)

    # Muscle, from age 10; its younger band ends at 16.
    younger = age < 16
    t = where(male, 49.64, 55.76) - a * where(male, 0.031, 0.032)
    t = t * metres
    term = a * where(male, 0.0001262, 0.0001555)
    term = term + where(male, 0.2196, 0.0448)
    t = t + term * weight
    t_male = t + a * 0.018
    muscle_male = np.where(younger, (t_male + y * 0.52) - 46.5, t_male - 36.12)
    t_female = t + a * np.where(younger, 0.0225, 0.026)
    muscle_female = t_female - np.where(younger, 44.41, 45.51)
    muscle = np.where(male, muscle_male, muscle_female)
    muscle = clamp_below(clamp_above(muscle, 75), 15)
    muscle = np.where(age >= 10, muscle, 5.0)

    # From age 5: subcutaneous fat, protein, visceral fat, metabolic rate.
    older = age >= 5
    subcutaneous = np.where(male, fat * 0.898, fat * 0.876 + 1.66)
    subcutaneous = np.where(older, clamp_below(subcutaneous, 10), 10.0)
    t = 100 - fat
    t = t - water
    t = t - bone / weight
    protein = t * where(male, 0.8, 0.75)
    protein = np.where(older, clamp_above(clamp_below(protein, 10), 50), 10.0)

    s = weight * where(male, 0.224, 0.183)
    s = s - metres * where(male, 25.58, 15.34)
    s = s + y * where(male, 0.151, 0.063)
    s = s + a * 0.005
    s = s + where(male, 29, 14.2)
    visceral = np.clip(half_toward_zero(s), 1, 20)
    visceral = np.where(older, visceral, 1)

    height_factor = where(male, 1350, 1459) - a * where(male, 0.88, 0.989)
    weight_factor = a * where(male, 0.0015, 0.00307)
    weight_factor = weight_factor + where(male, 9.937, 7.194)
    s = height_factor * metres
    s = s + weight_factor * weight
    s = s + where(male, 3088, 3105) / np.maximum(y, 1)
    s = s + a * where(male, 0.748, 0.923)
    s = s - where(male, 1263, 1386)
    rate = np.where(older, half_toward_zero(s), 0)

    reference = where(male, 22, 21.2)
    slope = np.where(reference > bmi, 0.04, 0.02)
    estimate = (bmi - reference) * slope
    estimate = estimate + 1
    estimate = estimate * y
    estimate = np.where((age - 10).astype(F8) > estimate, (age - 10).astype(F8), estimate)
    estimate = np.where((age + 10).astype(F8) < estimate, (age + 10).astype(F8), estimate)
    body_age = np.where(older & (age >= 18), half_toward_zero(estimate), age)

    standard = (height - np.where(male, 80, 70)).astype(F8)
    standard = rounded(standard * where(male, 0.7, 0.6))
    difference = weight - standard
    fat_shown = rounded(fat)
    muscle_shown = truncated(muscle)
    protein_shown = truncated(protein)
    fat_mass = rounded(weight * fat_shown / 100)
    return [bmi, truncated(bone), muscle_shown, truncated(water), fat_shown,
            truncated(subcutaneous), protein_shown, visceral.astype(F8), rate.astype(F8),
            body_age.astype(F8), standard, rounded(difference), fat_mass,
            rounded(weight - fat_mass), rounded(weight * muscle_shown / 100),
            rounded(weight * protein_shown / 100)]


def measurements(n: int):
    g = np.random.default_rng(1)
    height = g.integers(140, 201, n)
    bmi = g.uniform(17, 35, n)
    weight = np.round(bmi * (height / 100) ** 2, 1)
    return weight, height, g.integers(18, 90, n), g.integers(300, 800, n), g.integers(1, 3, n)


WAYS = {
    "the library's cut": (library_truncated, library_rounded),
    "np.trunc for the cut": (trunc_truncated, trunc_rounded),
    "np.round for the rounded results": (library_truncated, round_rounded),
}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=10_000_000)
    parser.add_argument("--chunk", type=int, default=1_000_000)
    args = parser.parse_args()

    wrong = {name: 0 for name in WAYS}
    by_result = {name: np.zeros(len(corvane.RESULTS), dtype=np.int64) for name in WAYS}
    negative_zeros = {name: 0 for name in WAYS}
    rows = measurements(args.rows)
    for begin in range(0, args.rows, args.chunk):
        chunk = [c[begin:begin + args.chunk] for c in rows]
        expected = corvane.compute_many(*chunk, threads=4)
        assert not expected["status"].any()
        want = np.stack([expected[n] for n in corvane.RESULTS]).view(np.uint64)
        for name, (truncated, rounded) in WAYS.items():
            got = np.stack(model(*chunk, truncated, rounded)).view(np.uint64)
            differs = got != want
            wrong[name] += int(differs.any(axis=0).sum())
            by_result[name] += differs.sum(axis=1)
            negative_zeros[name] += int((differs & (got == np.float64(-0.0).view(np.uint64))
                                         & (want == 0)).any(axis=0).sum())
    print(f"{args.rows:,} realistic rows; rows where any result differs from compute_many "
          f"in any bit:")
    for name in WAYS:
        share = 100 * wrong[name] / args.rows
        worst = ", ".join(f"{corvane.RESULTS[i]} {by_result[name][i]:,}"
                          for i in np.argsort(-by_result[name])[:3] if by_result[name][i])
        print(f"  {name}: {wrong[name]:,} ({share:.2f} %)"
              + (f"; -0.0 against 0.0 in {negative_zeros[name]:,} of them" if wrong[name] else "")
              + (f"; most in {worst}" if worst else ""))


if __name__ == "__main__":
    main()
