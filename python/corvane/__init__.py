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

from __future__ import annotations

import math
import numbers
import re
from typing import Any, Dict, Tuple

import numpy as np

from . import _corvane

__all__ = [
    "INPUTS",
    "RESULTS",
    "Record",
    "RejectedInput",
    "compute",
    "compute_many",
    "result_info",
    "__version__",
]

__version__: str = _corvane.VERSION

#: The five inputs, in the order of the call.
INPUTS: Tuple[str, ...] = ("weight", "height", "age", "adc", "sex")


def _snake(name: str) -> str:
    return re.sub(r"([A-Z])", r"_\1", name).lower()


# Names, units and scales come from the library, in the record's order.
_FIELD_NAMES: Tuple[str, ...] = tuple(name for name, _, _ in _corvane.RESULTS)
_SCALES: Tuple[int, ...] = tuple(scale for _, _, scale in _corvane.RESULTS)

#: The sixteen results' snake-case names, in the record's order.
RESULTS: Tuple[str, ...] = tuple(_snake(name) for name in _FIELD_NAMES)

_INFO: Dict[str, Tuple[str, str, int]] = {
    _snake(name): (name, unit, scale) for name, unit, scale in _corvane.RESULTS
}


def result_info(name: str) -> Tuple[str, str, int]:
    """``(field_name, unit, scale)`` of a result given by its snake-case name.

    ``field_name`` is the C++ record's name (``"fatPercent"``), ``unit`` is ``""`` when the
    result has none, ``scale`` is 10 for results shown with one decimal and 1 for whole
    numbers. Raises ``KeyError`` for an unknown name.
    """
    try:
        return _INFO[name]
    except KeyError:
        raise KeyError(f"no result named {name!r}; the results are {', '.join(RESULTS)}") from None


# The library checks the ranges; these texts only say them. The tests hold them against the
# library's answers at both ends of every range.
_BITS = (
    ("weight", _corvane.BAD_WEIGHT, "greater than 0 and at most 220 kg"),
    ("height", _corvane.BAD_HEIGHT, "a whole number of cm from 1 to 270"),
    ("age", _corvane.BAD_AGE, "a whole number of years from 1 to 120"),
    ("adc", _corvane.BAD_ADC, "a whole number from 1 to 1000"),
    ("sex", _corvane.BAD_SEX, "1 (male) or 2 (female)"),
)


class RejectedInput(ValueError):
    """Inputs outside the library's ranges.

    The message names every rejected input with its value and accepted range; ``inputs``
    holds their names in the order of the call (``("weight", "sex")``) and ``status`` the
    library's rejection bits.
    """

    inputs: Tuple[str, ...]
    status: int

    def __init__(self, status: int, values: Tuple[Any, ...]) -> None:
        rejected = [(name, value, text) for (name, bit, text), value in zip(_BITS, values)
                    if status & bit]
        self.inputs = tuple(name for name, _, _ in rejected)
        self.status = status
        super().__init__("; ".join(f"{name} {value!r} is out of range: {text}"
                                   for name, value, text in rejected))

    def __reduce__(self) -> Any:
        return (_rejected_from, (self.args, self.inputs, self.status))


def _rejected_from(args: Tuple[Any, ...], inputs: Tuple[str, ...], status: int) -> RejectedInput:
    error = RejectedInput.__new__(RejectedInput)
    ValueError.__init__(error, *args)
    error.inputs = inputs
    error.status = status
    return error


class Record:
    """The results of one measurement, as ``compute`` returns them.

    One attribute per result in snake case (``bmi``, ``fat_percent``, ... ``protein_mass``):
    a float for the results shown with one decimal (the count of tenths divided by 10, the
    very double the C++ record's text shows), an int for ``visceral_fat_level``, ``bmr`` and
    ``body_age``. Then ``obesity_level`` (0 to 4), the five inputs as given to the library,
    and ``texts``: the C++ record's sixteen texts keyed by its field names
    (``{"fatPercent": "17.700000", ...}``).
    """

    __slots__ = RESULTS + ("obesity_level",) + INPUTS + ("texts",)

    def __init__(self, values: Tuple[int, ...], texts: Tuple[str, ...], obesity_level: int,
                 inputs: Tuple[Any, ...]) -> None:
        for name, scale, value in zip(RESULTS, _SCALES, values):
            object.__setattr__(self, name, value / scale if scale != 1 else value)
        object.__setattr__(self, "obesity_level", obesity_level)
        for name, value in zip(INPUTS, inputs):
            object.__setattr__(self, name, value)
        object.__setattr__(self, "texts", dict(zip(_FIELD_NAMES, texts)))

    def __setattr__(self, name: str, value: Any) -> None:
        raise AttributeError("a Record is read-only")

    def __delattr__(self, name: str) -> None:
        raise AttributeError("a Record is read-only")

    def as_dict(self) -> Dict[str, Any]:
        """The sixteen results and ``obesity_level`` by snake-case name, the keys of
        ``compute_many`` without ``status``."""
        return {name: getattr(self, name) for name in RESULTS + ("obesity_level",)}

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Record):
            return NotImplemented
        return all(getattr(self, n) == getattr(other, n) for n in Record.__slots__)

    __hash__ = None  # type: ignore[assignment]

    def __repr__(self) -> str:
        inputs = ", ".join(f"{n}={getattr(self, n)!r}" for n in INPUTS)
        results = ", ".join(f"{n}={getattr(self, n)!r}" for n in RESULTS + ("obesity_level",))
        return f"corvane.Record({inputs}: {results})"

    def __reduce__(self) -> Any:
        values = tuple(int(round(getattr(self, n) * s)) for n, s in zip(RESULTS, _SCALES))
        texts = tuple(self.texts[n] for n in _FIELD_NAMES)
        inputs = tuple(getattr(self, n) for n in INPUTS)
        return (Record, (values, texts, self.obesity_level, inputs))


_INT32 = (-(2**31), 2**31 - 1)


def _number(value: Any, name: str) -> None:
    # bool is an int to Python, never a measurement; strings are not parsed here.
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")


def _whole(value: Any, name: str) -> Tuple[int, bool]:
    """The value as a 32-bit int, or (0, False) when it is not one: never truncated."""
    _number(value, name)
    if isinstance(value, numbers.Integral):
        whole = int(value)
    else:
        as_float = float(value)
        if not as_float.is_integer():
            return 0, False
        whole = int(as_float)
    if not _INT32[0] <= whole <= _INT32[1]:
        return 0, False
    return whole, True


def compute(weight: float, height: int, age: int, adc: int, sex: int, *,
            point: bool = True) -> Record:
    """The record of one measurement.

    ``weight`` in kg (greater than 0, at most 220), ``height`` in cm (1 to 270), ``age`` in
    years (1 to 120), ``adc`` the scale's impedance count (1 to 1000), ``sex`` 1 (male) or 2
    (female). ``height``, ``age``, ``adc`` and ``sex`` must be whole numbers: a float such as
    ``175.0`` is taken, ``175.5`` is rejected, never truncated.

    ``point=True`` gives texts with ``"."``; ``point=False`` uses the decimal separator of the
    numeric locale in effect (``locale.setlocale(locale.LC_NUMERIC, ...)``), as the C++ record
    does.

    Raises ``RejectedInput`` naming every input out of range, ``TypeError`` for an input that
    is not a real number. Nothing is printed.
    """
    _number(weight, "weight")
    try:
        weight_value = float(weight)
    except OverflowError:  # an int beyond every double: out of range like infinity
        weight_value = math.inf
    integers = []
    bits = 0
    for (name, bit, _), value in zip(_BITS[1:], (height, age, adc, sex)):
        whole, ok = _whole(value, name)
        integers.append(whole)
        if not ok:
            bits |= bit
    status, values, texts, obesity_level = _corvane.compute(weight_value, *integers, bool(point))
    status |= bits
    if status:
        raise RejectedInput(status, (weight, height, age, adc, sex))
    return Record(values, texts, obesity_level, (weight_value, *integers))


def _column(value: Any, name: str) -> np.ndarray:
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind == "O":
        # Python objects: only real numbers, taken as float64 (a huge int stays out of range).
        flat = array.reshape(-1)
        for item in flat:
            _number(item, name)
        return array.astype(np.float64)
    if kind not in "iuf":
        raise TypeError(f"{name} must be numeric, not an array of dtype {array.dtype}")
    if kind == "f" and array.dtype.itemsize not in (4, 8):
        array = array.astype(np.float64)  # float16 exactly; longdouble to the nearest double
    elif not array.dtype.isnative:
        array = array.astype(array.dtype.newbyteorder("="))
    return array


def compute_many(weight: Any, height: Any, age: Any, adc: Any, sex: Any, *,
                 threads: int = 1) -> Dict[str, np.ndarray]:
    """The results of many measurements, from numpy arrays or sequences.

    The five inputs may be of any integer or float dtype and are broadcast together (a
    scalar applies to every row). A float ``height``, ``age``, ``adc`` or ``sex`` that is not
    a whole number, and any value outside the 32-bit range, is rejected, never truncated or
    wrapped.

    Returns a dict of arrays of the broadcast shape: one float64 array per result (snake-case
    names, the same doubles as ``compute`` gives, NaN in rejected rows), ``obesity_level``
    (int8, -1 in rejected rows) and ``status`` (uint8: 0 for a computed row, else the sum of
    ``BAD_WEIGHT`` 1, ``BAD_HEIGHT`` 2, ``BAD_AGE`` 4, ``BAD_ADC`` 8, ``BAD_SEX`` 16 of the
    rejected inputs).

    The rows are split over ``threads`` threads; the GIL is released meanwhile.
    """
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, numbers.Integral):
        raise TypeError(f"threads must be an int, not {type(threads).__name__}")
    threads = int(threads)
    if threads < 1:
        raise ValueError(f"threads must be at least 1, not {threads}")
    columns = [_column(value, name) for name, value in zip(INPUTS, (weight, height, age, adc, sex))]
    try:
        columns = np.broadcast_arrays(*columns)
    except ValueError:
        shapes = ", ".join(f"{n} {c.shape}" for n, c in zip(INPUTS, columns))
        raise ValueError(f"the inputs do not broadcast to one shape: {shapes}") from None
    shape = columns[0].shape
    if len(shape) != 1:
        columns = [c.reshape(-1) for c in columns]
    rows = columns[0].shape[0]
    results, obesity_level, status = _corvane.compute_many(*columns, rows, threads)
    out = {name: array.reshape(shape) for name, array in zip(RESULTS, results)}
    out["obesity_level"] = obesity_level.reshape(shape)
    out["status"] = status.reshape(shape)
    return out


#: The rejection bits of ``compute_many``'s ``status`` and ``RejectedInput.status``.
BAD_WEIGHT: int = _corvane.BAD_WEIGHT
BAD_HEIGHT: int = _corvane.BAD_HEIGHT
BAD_AGE: int = _corvane.BAD_AGE
BAD_ADC: int = _corvane.BAD_ADC
BAD_SEX: int = _corvane.BAD_SEX
__all__ += ["BAD_WEIGHT", "BAD_HEIGHT", "BAD_AGE", "BAD_ADC", "BAD_SEX"]


def __getattr__(name: str) -> Any:
    # corvane.pandas without importing pandas for those who never use it.
    if name == "pandas":
        import importlib

        return importlib.import_module(".pandas", __name__)
    raise AttributeError(f"module 'corvane' has no attribute {name!r}")
