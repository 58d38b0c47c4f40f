# SPDX-License-Identifier: MIT
# The extension under the corvane package; its names are not public.
from typing import Optional, Tuple

import numpy as np

RESULTS: Tuple[Tuple[str, str, int], ...]
BAD_WEIGHT: int
BAD_HEIGHT: int
BAD_AGE: int
BAD_ADC: int
BAD_SEX: int
VERSION: str

def compute(weight: float, height: int, age: int, adc: int, sex: int,
            point: bool) -> Tuple[int, Optional[Tuple[int, ...]], Optional[Tuple[str, ...]],
                                  Optional[int]]: ...
def compute_many(weight: np.ndarray, height: np.ndarray, age: np.ndarray, adc: np.ndarray,
                 sex: np.ndarray, rows: int,
                 threads: int) -> Tuple[Tuple[np.ndarray, ...], np.ndarray, np.ndarray]: ...
