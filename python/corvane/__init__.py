# SPDX-License-Identifier: MIT
"""Body-composition results from one impedance measurement, exact to the last bit.

``compute`` gives the record of one measurement; ``compute_many`` computes whole numpy
columns at the speed of the C library; ``corvane.pandas.compute`` adds the results to a
DataFrame. Every value is the one the C++ record shows, on every platform.

>>> import corvane
>>> r = corvane.compute(70.0, 175, 30, 500, 1)
>>> r.fat_percent, r.texts["fatPercent"]
(17.7, '17.700000')
"""

from typing import Any as _Any, List as _List

from ._core import (BAD_ADC, BAD_AGE, BAD_HEIGHT, BAD_SEX, BAD_WEIGHT, INPUTS, KEYS, RESULTS,
                    Columns, Record, RejectedInput, __version__, compute, compute_many,
                    result_info)

# Public classes say where users find them (in reprs, tracebacks and pickles).
Record.__module__ = RejectedInput.__module__ = __name__

__all__ = [
    "BAD_ADC",
    "BAD_AGE",
    "BAD_HEIGHT",
    "BAD_SEX",
    "BAD_WEIGHT",
    "Columns",
    "INPUTS",
    "KEYS",
    "RESULTS",
    "Record",
    "RejectedInput",
    "compute",
    "compute_many",
    "result_info",
    "__version__",
]


def __dir__() -> _List[str]:
    # The API and the pandas module, not the helpers and modules this one imports.
    return sorted(__all__ + ["pandas"])


def __getattr__(name: str) -> _Any:
    # corvane.pandas without importing pandas for those who never use it.
    if name == "pandas":
        import importlib

        return importlib.import_module(".pandas", __name__)
    raise AttributeError(f"module 'corvane' has no attribute {name!r}")
