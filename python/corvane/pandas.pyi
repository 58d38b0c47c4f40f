# SPDX-License-Identifier: MIT
from typing import Mapping, Optional, Tuple

import pandas as pd

RESULT_COLUMNS: Tuple[str, ...]

def compute(df: pd.DataFrame, *, columns: Optional[Mapping[str, str]] = ...,
            threads: int = ...) -> pd.DataFrame: ...
