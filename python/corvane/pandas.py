# SPDX-License-Identifier: MIT
"""Corvane results for pandas DataFrames: ``corvane.pandas.compute(df)``.

Also the function to give ``dask.dataframe.map_partitions``: each partition is a DataFrame.
"""

from __future__ import annotations

from typing import Any, Dict, Hashable, List, Mapping, Optional, Tuple

import numpy as np
import pandas as pd

from . import _core, _corvane
from ._core import INPUTS, KEYS

__all__ = ["compute", "RESULT_COLUMNS"]

#: The columns ``compute`` adds, in order: the sixteen results, ``obesity_level``, ``status``
#: (the keys of ``corvane.compute_many``).
RESULT_COLUMNS: Tuple[str, ...] = KEYS


# With copy-on-write (pandas 3, or turned on in pandas 2) a new frame may share the input's
# columns; without it, the result gets its own copy, so that changing one never changes the
# other.
def _copy_on_write() -> bool:
    if int(pd.__version__.split(".")[0]) >= 3:
        return True
    return getattr(pd.options.mode, "copy_on_write", False) is True


def _describe(labels: Any) -> str:
    shown = [repr(label) for label in list(labels)[:20]]
    more = len(labels) - len(shown)
    return ", ".join(shown) + (f" and {more} more" if more > 0 else "")


def _input_labels(df: pd.DataFrame, columns: Any) -> List[Hashable]:
    if columns is not None and not isinstance(columns, Mapping):
        raise TypeError(f"columns must be a mapping from input names to column names, such as "
                        f"{{'weight': 'kg'}}, not {type(columns).__name__}")
    mapping: Dict[str, Hashable] = dict(columns or {})
    unknown = [key for key in mapping if key not in INPUTS]
    if unknown:
        raise ValueError(f"columns maps {', '.join(map(repr, unknown))}, which "
                         f"{'is' if len(unknown) == 1 else 'are'} not an input; the inputs "
                         f"are {', '.join(INPUTS)}")
    labels = [mapping.get(name, name) for name in INPUTS]
    missing = [(name, label) for name, label in zip(INPUTS, labels) if label not in df.columns]
    if missing:
        wanted = ", ".join(f"{label!r}" + ("" if label == name else f" (for {name})")
                           for name, label in missing)
        given = f"columns={mapping!r}" if mapping else "no columns= mapping"
        raise KeyError(f"the DataFrame has no column {wanted}; its columns are "
                       f"{_describe(df.columns)}; with {given}. Name the columns that hold "
                       f"the inputs with columns=, such as columns={{'weight': 'kg'}}")
    for name, label in zip(INPUTS, labels):
        where = df.columns.get_loc(label)
        if isinstance(where, (int, np.integer)):
            continue
        chosen = df.columns[where]
        if isinstance(df.columns, pd.MultiIndex) and label not in list(chosen):
            raise ValueError(f"{label!r} names {len(chosen)} columns of the DataFrame's "
                             f"column levels ({_describe(chosen)}); map {name} to one of them, "
                             f"such as columns={{{name!r}: {chosen[0]!r}}}")
        raise ValueError(f"the DataFrame has {len(chosen)} columns named {label!r}; the input "
                         f"{name} needs exactly one")
    return labels


def _result_labels(df: pd.DataFrame) -> List[Hashable]:
    # Under column levels the results take the first one, as df["bmi"] = ... would.
    levels = df.columns.nlevels
    labels: List[Hashable] = [key if levels == 1 else (key,) + ("",) * (levels - 1)
                              for key in KEYS]
    clash = [label for label in labels if label in df.columns]
    if clash:
        raise ValueError(f"the DataFrame already has the result column"
                         f"{'s' if len(clash) > 1 else ''} {', '.join(map(repr, clash))}; "
                         f"drop or rename {'them' if len(clash) > 1 else 'it'} first")
    return labels


def _values(series: pd.Series, index: int) -> Tuple[np.ndarray, Optional[np.ndarray]]:
    """The column as compute_many's input: (array, rows rejected here, or None)."""
    dtype = series.dtype
    if isinstance(dtype, pd.CategoricalDtype):
        # The categories once, then their codes: -1 (missing) takes the appended last place.
        values, rejected = _core._prepare(np.asarray(dtype.categories), index)
        codes = series.cat.codes.to_numpy()
        if rejected is None:
            rejected = np.zeros(len(values), dtype=bool)
        values = np.append(values, np.zeros(1, values.dtype))[codes]
        return values, np.append(rejected, True)[codes]
    if isinstance(dtype, pd.api.extensions.ExtensionDtype) and not pd.api.types.is_bool_dtype(
            dtype) and pd.api.types.is_numeric_dtype(dtype) and hasattr(dtype, "numpy_dtype"):
        # Nullable numbers (Int64, Float64): pd.NA rejects its row.
        array = series.array
        missing = np.asarray(array.isna(), dtype=bool)
        numbers = array.to_numpy(dtype=dtype.numpy_dtype, na_value=dtype.numpy_dtype.type(0))
        values, rejected = _core._prepare(numbers, index)
        return values, missing if rejected is None else missing | rejected
    return _core._prepare(series.to_numpy(), index)


def compute(df: pd.DataFrame, *, columns: Optional[Mapping[str, Hashable]] = None,
            threads: int = 1) -> pd.DataFrame:
    """A new DataFrame: ``df``'s columns, then the columns of ``RESULT_COLUMNS``.

    The inputs are read from the columns ``weight``, ``height``, ``age``, ``adc`` and ``sex``;
    ``columns`` maps an input to another column (``{"weight": "kg"}``). The columns may be of
    any numeric dtype, nullable ones (``Int64``) included, and ``sex`` may hold the tool's
    spellings (``"m"``, ``"female"``, ...) as objects, strings or categories. The index and
    every column of ``df`` are kept; ``df`` itself is not changed.

    Results with one decimal are float64 columns, NaN in rejected rows. The whole-number
    results ``visceral_fat_level``, ``bmr`` and ``body_age`` are int64 when every row is
    computed, and nullable ``Int64`` with ``pd.NA`` in rejected rows when any row is
    rejected. ``obesity_level`` is int8 (-1 in rejected rows), ``status`` uint8 (the rejection
    bits, see ``corvane.compute_many``, which computes the rows the same way, ``threads`` as
    there).

    Raises ``KeyError`` naming the columns present when an input column is missing,
    ``ValueError`` when ``columns`` names something that is not an input, when a name selects
    several columns, or when ``df`` already has a column of a result's name; ``TypeError`` for
    a column that holds no numbers.
    """
    if not isinstance(df, pd.DataFrame):
        raise TypeError(f"df must be a pandas DataFrame, not {type(df).__name__}")
    count = _core._threads(threads)
    labels = _input_labels(df, columns)
    result_labels = _result_labels(df)
    prepared = [_values(df[label], index) for index, label in enumerate(labels)]
    rows = len(df)
    results = [np.empty(rows, np.int64 if whole else np.float64)
               for whole in _core._WHOLE_RESULTS]
    obesity = np.empty(rows, np.int8)
    status = np.empty(rows, np.uint8)
    _corvane.compute_many(tuple(array for array, _ in prepared),
                          tuple(mask for _, mask in prepared), tuple(results), obesity, status,
                          rows, count)
    rejected = status != 0
    any_rejected = bool(rejected.any())
    data: Dict[Hashable, Any] = {}
    for label, whole, values in zip(result_labels, _core._WHOLE_RESULTS, results):
        if whole and any_rejected:
            # Each column its own mask: one shared would let a change to one reach the others.
            values = pd.arrays.IntegerArray(values, rejected.copy())
        data[label] = values
    data[result_labels[-2]] = obesity
    data[result_labels[-1]] = status
    return _joined(df, data, count)


def _column_values(series: pd.Series) -> Any:
    return series.array if isinstance(series.dtype, pd.api.extensions.ExtensionDtype) \
        else series.to_numpy()


def _copied_columns(df: pd.DataFrame, threads: int) -> List[Any]:
    """df's columns, copied: numpy ones by the extension's threads, others by pandas."""
    columns: List[Any] = []
    sources, targets = [], []
    for i in range(df.shape[1]):
        series = df.iloc[:, i]
        values = _column_values(series)
        if isinstance(values, np.ndarray) and values.dtype.kind != "O" and \
                values.flags.c_contiguous:
            copy = np.empty_like(values)
            sources.append(values)
            targets.append(copy)
            columns.append(copy)
        else:
            columns.append(values.copy())
    _corvane.copy_columns(tuple(sources), tuple(targets), threads)
    return columns


def _joined(df: pd.DataFrame, results: Dict[Hashable, Any], threads: int) -> pd.DataFrame:
    # copy=False: each array becomes a column as it is, none consolidated into a copy.
    if _copy_on_write():
        frame = pd.DataFrame(results, index=df.index, columns=list(results), copy=False)
        return pd.concat([df, frame], axis=1)
    # Without copy-on-write, concat would copy every column into blocks of one dtype; the
    # frame is made of df's columns copied once and the results as they are instead.
    columns = _copied_columns(df, threads) + list(results.values())
    joined = pd.DataFrame(dict(enumerate(columns)), index=df.index, copy=False)
    labels = list(results)
    joined.columns = df.columns.append(
        pd.MultiIndex.from_tuples(labels) if isinstance(df.columns, pd.MultiIndex)
        else pd.Index(labels, dtype=object))
    joined.attrs = dict(df.attrs)
    return joined
