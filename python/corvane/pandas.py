# SPDX-License-Identifier: MIT
"""Corvane results for pandas DataFrames: ``corvane.pandas.compute(df)``.

Also the function to give ``dask.dataframe.map_partitions``: each partition is a DataFrame.
"""

from __future__ import annotations

from typing import Any, Mapping, Optional

import numpy as np
import pandas as pd

from . import INPUTS, RESULTS, compute_many

__all__ = ["compute", "RESULT_COLUMNS"]

#: The columns ``compute`` adds, in order: the sixteen results, ``obesity_level``, ``status``
#: (the keys of ``corvane.compute_many``).
RESULT_COLUMNS = RESULTS + ("obesity_level", "status")


def _values(series: pd.Series) -> Any:
    # Nullable columns (Int64, Float64) hold pd.NA for missing values: those rows are rejected.
    if isinstance(series.dtype, pd.api.extensions.ExtensionDtype) and pd.api.types.is_numeric_dtype(
            series.dtype) and not pd.api.types.is_bool_dtype(series.dtype):
        return series.to_numpy(dtype=np.float64, na_value=np.nan)
    return series.to_numpy()


def compute(df: pd.DataFrame, *, columns: Optional[Mapping[str, str]] = None,
            threads: int = 1) -> pd.DataFrame:
    """A new DataFrame: ``df``'s columns, then the columns of ``RESULT_COLUMNS``.

    The inputs are read from the columns ``weight``, ``height``, ``age``, ``adc`` and ``sex``;
    ``columns`` maps an input to another column name (``{"weight": "kg"}``). The index and
    every column of ``df`` are kept; ``df`` itself is not changed. Rejected rows get NaN
    results, ``obesity_level`` -1 and their rejection bits in ``status`` (see
    ``corvane.compute_many``, which computes the rows, ``threads`` as there).

    Raises ``KeyError`` when an input column is missing, ``ValueError`` when ``columns`` names
    something that is not an input or ``df`` already has a column of a result's name.
    """
    names = {name: name for name in INPUTS}
    if columns is not None:
        unknown = [key for key in columns if key not in names]
        if unknown:
            raise ValueError(f"columns maps {', '.join(map(repr, unknown))}, which "
                             f"{'is' if len(unknown) == 1 else 'are'} not an input; the inputs "
                             f"are {', '.join(INPUTS)}")
        names.update(columns)
    missing = [column for column in names.values() if column not in df.columns]
    if missing:
        raise KeyError(f"the DataFrame has no column {', '.join(map(repr, missing))}")
    clash = [column for column in RESULT_COLUMNS if column in df.columns]
    if clash:
        raise ValueError(f"the DataFrame already has the result column{'s' if len(clash) > 1 else ''} "
                         f"{', '.join(map(repr, clash))}; drop or rename "
                         f"{'them' if len(clash) > 1 else 'it'} first")
    results = compute_many(*(_values(df[names[name]]) for name in INPUTS), threads=threads)
    return pd.concat([df, pd.DataFrame(results, index=df.index)], axis=1)
