# SPDX-License-Identifier: MIT
# The extension under the corvane package; its names are not public.
from typing import Any, Callable, Optional, Tuple

import numpy as np

INPUTS: Tuple[Tuple[str, str, str, float, float, bool, bool], ...]
RESULTS: Tuple[Tuple[str, str, int, int, bool, int, str, str, str, str], ...]
BAD_WEIGHT: int
BAD_HEIGHT: int
BAD_AGE: int
BAD_ADC: int
BAD_SEX: int
TRUNCATED: int
ROUNDED: int
WHOLE: int
VERSION: str
SEX_SPELLINGS: str

def compute(weight: float, height: int, age: int, adc: int, sex: int,
            point: bool) -> Tuple[int, Optional[Tuple[int, ...]], Optional[Tuple[str, ...]],
                                  Optional[int]]: ...
def compute_many(inputs: Tuple[np.ndarray, ...], masks: Tuple[Optional[np.ndarray], ...],
                 results: Tuple[Optional[np.ndarray], ...], obesity_level: Optional[np.ndarray],
                 status: Optional[np.ndarray], rows: int, threads: int) -> None: ...
def first_overlap(outputs: Tuple[np.ndarray, ...], inputs: Tuple[np.ndarray, ...]
                  ) -> Optional[Tuple[int, int]]: ...
def describe_rejection(status: int, weight: float, height: int, age: int, adc: int,
                       sex: int) -> str: ...
def describe_rejected_input(input: int, value: str) -> str: ...
def parse_sex(text: str) -> Optional[int]: ...
def sex_texts(texts: np.ndarray) -> Tuple[np.ndarray, np.ndarray]: ...
def objects(objects: np.ndarray, input: int, na: Any,
            scalar: Callable[[Any], Any]) -> Tuple[np.ndarray, np.ndarray]: ...
def copy_columns(sources: Tuple[np.ndarray, ...], targets: Tuple[np.ndarray, ...],
                 threads: int) -> None: ...
