# SPDX-License-Identifier: MIT
# The package's types. Names and dtypes are the library's; a test holds them against it.
from fractions import Fraction
from typing import Any, Dict, Mapping, Optional, Tuple, TypedDict, Union

import numpy as np
import numpy.typing as npt

from . import pandas as pandas

__version__: str
INPUTS: Tuple[str, ...]
RESULTS: Tuple[str, ...]
KEYS: Tuple[str, ...]
BAD_WEIGHT: int
BAD_HEIGHT: int
BAD_AGE: int
BAD_ADC: int
BAD_SEX: int

def result_info(name: str) -> Tuple[str, str, int]: ...

class RejectedInput(ValueError):
    inputs: Tuple[str, ...]
    status: int
    def __init__(self, message: str, inputs: Tuple[str, ...], status: int) -> None: ...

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
    texts: Mapping[str, str]
    def __init__(self, values: Any, texts: Any, obesity_level: int, inputs: Any) -> None: ...
    def as_dict(self) -> Dict[str, Any]: ...
    def _repr_html_(self) -> str: ...

_Floats = npt.NDArray[np.float64]

class Columns(TypedDict):
    bmi: _Floats
    bone_mass: _Floats
    muscle_percent: _Floats
    water_percent: _Floats
    fat_percent: _Floats
    subcutaneous_fat_percent: _Floats
    protein_percent: _Floats
    visceral_fat_level: _Floats
    bmr: _Floats
    body_age: _Floats
    standard_weight: _Floats
    weight_difference: _Floats
    fat_mass: _Floats
    lean_body_mass: _Floats
    muscle_mass: _Floats
    protein_mass: _Floats
    obesity_level: npt.NDArray[np.int8]
    status: npt.NDArray[np.uint8]

# Any real number; whole ones for all but the weight, which compute checks.
_Number = Union[float, np.integer[Any], np.floating[Any], Fraction]

def compute(weight: _Number, height: _Number, age: _Number, adc: _Number,
            sex: Union[_Number, str], *, point: bool = ...) -> Record: ...

def compute_many(weight: npt.ArrayLike, height: npt.ArrayLike, age: npt.ArrayLike,
                 adc: npt.ArrayLike, sex: npt.ArrayLike, *, threads: int = ...,
                 out: Optional[Columns] = ...) -> Columns: ...
