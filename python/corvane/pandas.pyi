# SPDX-License-Identifier: MIT
from typing import Hashable, Mapping, Optional, Tuple

import pandas as pd

RESULT_COLUMNS: Tuple[str, ...]

# The sixteen results (float64; visceral_fat_level, bmr and body_age int64, or Int64 with
# pd.NA where a row is rejected), obesity_level (int8) and status (uint8) after df's columns.
def compute(df: pd.DataFrame, *, columns: Optional[Mapping[str, Hashable]] = ...,
            threads: int = ...) -> pd.DataFrame: ...
