# SPDX-License-Identifier: MIT
from typing import Any, Dict, Tuple

import numpy as np
import numpy.typing as npt

from . import pandas as pandas

__version__: str
INPUTS: Tuple[str, ...]
RESULTS: Tuple[str, ...]
BAD_WEIGHT: int
BAD_HEIGHT: int
BAD_AGE: int
BAD_ADC: int
BAD_SEX: int

def result_info(name: str) -> Tuple[str, str, int]: ...

class RejectedInput(ValueError):
    inputs: Tuple[str, ...]
    status: int
    def __init__(self, status: int, values: Tuple[Any, ...]) -> None: ...

class Record:
    bmi: float
    bone_mass: float
    muscle_percent: float
    water_percent: float
    fat_percent: float
    subcutaneous_fat_percent: float
    protein_percent: float
    visceral_fat_level: int
    bmr: int
    body_age: int
    standard_weight: float
    weight_difference: float
    fat_mass: float
    lean_body_mass: float
    muscle_mass: float
    protein_mass: float
    obesity_level: int
    weight: float
    height: int
    age: int
    adc: int
    sex: int
    texts: Dict[str, str]
    def __init__(self, values: Tuple[int, ...], texts: Tuple[str, ...], obesity_level: int,
                 inputs: Tuple[Any, ...]) -> None: ...
    def as_dict(self) -> Dict[str, Any]: ...

def compute(weight: float, height: int, age: int, adc: int, sex: int, *,
            point: bool = ...) -> Record: ...

def compute_many(weight: npt.ArrayLike, height: npt.ArrayLike, age: npt.ArrayLike,
                 adc: npt.ArrayLike, sex: npt.ArrayLike, *,
                 threads: int = ...) -> Dict[str, np.ndarray]: ...
