# SPDX-License-Identifier: MIT
"""The package's API over the extension: inputs in, the record or columns of results out."""

from __future__ import annotations

import html
import numbers
import types
from typing import Any, Dict, List, Mapping, Optional, Sequence, Tuple, TypedDict

import numpy as np

from . import _corvane

__version__: str = _corvane.VERSION

# The library's facts, read from the C interface in the record's order.
_INPUT_FACTS = _corvane.INPUTS
_RESULT_FACTS = _corvane.RESULTS

#: The five inputs, in the order of the call.
INPUTS: Tuple[str, ...] = tuple(name for name, *_ in _INPUT_FACTS)
_WEIGHT, _HEIGHT, _AGE, _ADC, _SEX = range(len(INPUTS))
_INPUT_UNITS: Tuple[str, ...] = tuple(unit for _, unit, *_ in _INPUT_FACTS)
_BITS: Tuple[int, ...] = (_corvane.BAD_WEIGHT, _corvane.BAD_HEIGHT, _corvane.BAD_AGE,
                          _corvane.BAD_ADC, _corvane.BAD_SEX)
# A value in range of each input, which stands in for a rejected one in the library's call,
# so that the library still checks the others.
_IN_RANGE: Tuple[float, ...] = tuple(highest for _, _, _, _, highest, *_ in _INPUT_FACTS)


def _snake(name: str) -> str:
    return "".join("_" + c.lower() if c.isupper() else c for c in name)


_FIELD_NAMES: Tuple[str, ...] = tuple(facts[0] for facts in _RESULT_FACTS)
_UNITS: Tuple[str, ...] = tuple(facts[1] for facts in _RESULT_FACTS)
_SCALES: Tuple[int, ...] = tuple(facts[2] for facts in _RESULT_FACTS)
_TITLES: Tuple[str, ...] = tuple(facts[7] for facts in _RESULT_FACTS)

#: The sixteen results' snake-case names, in the record's order.
RESULTS: Tuple[str, ...] = tuple(_snake(name) for name in _FIELD_NAMES)
_WHOLE_RESULTS: Tuple[bool, ...] = tuple(scale == 1 for scale in _SCALES)

_INFO: Dict[str, Tuple[str, str, int]] = {
    snake: (field, unit, scale)
    for snake, field, unit, scale in zip(RESULTS, _FIELD_NAMES, _UNITS, _SCALES)
}

#: The keys of ``compute_many``'s result, in order.
KEYS: Tuple[str, ...] = RESULTS + ("obesity_level", "status")

#: compute_many's result, for annotations: a dict of arrays keyed by ``KEYS`` (the stub
#: types each key; here the keys come from the library).
Columns = TypedDict("Columns", {key: np.ndarray for key in KEYS})  # type: ignore[misc]

#: The rejection bits of ``compute_many``'s ``status`` and ``RejectedInput.status``.
BAD_WEIGHT: int = _corvane.BAD_WEIGHT
BAD_HEIGHT: int = _corvane.BAD_HEIGHT
BAD_AGE: int = _corvane.BAD_AGE
BAD_ADC: int = _corvane.BAD_ADC
BAD_SEX: int = _corvane.BAD_SEX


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


class RejectedInput(ValueError):
    """Inputs outside the library's ranges, or not whole where a whole number is needed.

    The message is the library's sentence (``corvane_describe_rejection``), naming every
    rejected input with its value and accepted range; ``inputs`` holds their names in the
    order of the call (``("weight", "sex")``) and ``status`` the library's rejection bits.
    """

    inputs: Tuple[str, ...]
    status: int

    def __init__(self, message: str, inputs: Tuple[str, ...], status: int) -> None:
        super().__init__(message)
        self.inputs = inputs
        self.status = status

    def __reduce__(self) -> Any:
        return (RejectedInput, (str(self), self.inputs, self.status))


class Record:
    """The results of one measurement, as ``compute`` returns them; read-only.

    One attribute per result in snake case (``bmi``, ``fat_percent``, ... ``protein_mass``):
    a float for the results shown with one decimal (the count of tenths divided by 10, the
    very double the C++ record's text shows), an int for ``visceral_fat_level``, ``bmr`` and
    ``body_age``. Then ``obesity_level`` (0 to 4), the five inputs as given to the library,
    and ``texts``: the C++ record's sixteen texts keyed by its field names
    (``{"fatPercent": "17.700000", ...}``), a read-only mapping.
    """

    __slots__ = RESULTS + ("obesity_level",) + INPUTS + ("texts",)

    def __init__(self, values: Sequence[int], texts: Sequence[str], obesity_level: int,
                 inputs: Sequence[Any]) -> None:
        for name, scale, value in zip(RESULTS, _SCALES, values):
            object.__setattr__(self, name, value / scale if scale != 1 else value)
        object.__setattr__(self, "obesity_level", obesity_level)
        for name, value in zip(INPUTS, inputs):
            object.__setattr__(self, name, value)
        object.__setattr__(self, "texts", types.MappingProxyType(dict(zip(_FIELD_NAMES, texts))))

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

    def _lines(self) -> List[Tuple[str, str, str]]:
        # (name, value, unit): the shown value with its one decimal, as the text has it.
        lines = []
        for name, scale, unit in zip(RESULTS, _SCALES, _UNITS):
            value = getattr(self, name)
            lines.append((name, f"{value:.1f}" if scale != 1 else str(value), unit))
        lines.append(("obesity_level", str(self.obesity_level), ""))
        return lines

    def __repr__(self) -> str:
        inputs = ", ".join(f"{n}={getattr(self, n)!r}" for n in INPUTS)
        lines = self._lines()
        width = max(len(name) for name, _, _ in lines)
        digits = max(len(value) for _, value, _ in lines)
        body = "\n".join(f"  {name:<{width}}  {value:>{digits}} {unit}".rstrip()
                         for name, value, unit in lines)
        return f"corvane.Record({inputs})\n{body}"

    def _repr_html_(self) -> str:
        inputs = ", ".join(f"{n}={getattr(self, n)!r}" for n in INPUTS)
        titles = _TITLES + ("Obesity level",)
        rows = "".join(
            f"<tr><td>{html.escape(title)}</td><td><code>{html.escape(name)}</code></td>"
            f"<td style=\"text-align:right\">{html.escape(value)}</td>"
            f"<td>{html.escape(unit)}</td></tr>"
            for title, (name, value, unit) in zip(titles, self._lines()))
        return (f"<table><caption>corvane.Record({html.escape(inputs)})</caption>"
                f"<thead><tr><th>result</th><th>name</th><th>value</th><th>unit</th></tr></thead>"
                f"<tbody>{rows}</tbody></table>")

    def __reduce__(self) -> Any:
        values = tuple(int(round(getattr(self, n) * s)) for n, s in zip(RESULTS, _SCALES))
        texts = tuple(self.texts[n] for n in _FIELD_NAMES)
        inputs = tuple(getattr(self, n) for n in INPUTS)
        return (Record, (values, texts, self.obesity_level, inputs))


_INT32 = (-(2**31), 2**31 - 1)

# How one input value reaches the library.
_OK, _BEYOND, _NOT_WHOLE, _NOT_SEX = range(4)


def _missing(value: Any) -> bool:
    # pandas' NA without importing pandas: only a loaded pandas can have made one.
    return value is None or type(value).__name__ == "NAType"


def _scalar(value: Any, index: int) -> Tuple[int, Any, str]:
    """(_OK, the C value, "") or (another kind, None, the value as text).

    _BEYOND: a value the C parameter cannot hold (an int beyond 32 bits, a missing value):
    out of range. _NOT_WHOLE: a fraction, NaN or infinity where the input is a whole number.
    _NOT_SEX: a text that spells no sex. Raises TypeError for what is no real number.
    """
    kind = type(value)
    if kind is float and index == _WEIGHT:
        return _OK, value, ""
    if kind is int and _INT32[0] <= value <= _INT32[1]:
        return _OK, float(value) if index == _WEIGHT else value, ""
    if _missing(value):
        return _BEYOND, None, str(value)
    if index == _SEX and isinstance(value, str):
        code = _corvane.parse_sex(value)
        if code is None:
            return _NOT_SEX, None, '"' + value + '"'
        if not _INT32[0] <= code <= _INT32[1]:
            return _BEYOND, None, value.strip(" \t")
        return _OK, code, ""
    # bool is an int to Python, never a measurement; strings are not parsed here.
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{INPUTS[index]} must be a real number, not {type(value).__name__}")
    if index == _WEIGHT:
        try:
            return _OK, float(value), ""
        except OverflowError:  # an int beyond every double
            return _BEYOND, None, str(value)
    if isinstance(value, numbers.Integral):
        whole = int(value)
    else:
        # int() cuts toward zero, exactly for any Real (Fraction, longdouble); the comparison
        # is in the value's own type, so a fraction finer than a double is still a fraction.
        try:
            whole = int(value)
        except (ValueError, OverflowError):  # NaN, infinity
            return _NOT_WHOLE, None, str(value)
        if whole != value:
            return _NOT_WHOLE, None, str(value)
    if not _INT32[0] <= whole <= _INT32[1]:
        return _BEYOND, None, str(value)
    return _OK, whole, ""


def _rejection(status: int, values: Sequence[Any], kinds: Sequence[Tuple[int, Any, str]]
               ) -> RejectedInput:
    # The tool's order and words: first the values that are no whole number or no sex, then
    # those out of range in the library's sentence, input by input, its own words for every
    # value a C parameter holds and the same words for one it cannot. The library joins its
    # clauses with "; ", so the part out of range equals its sentence for the same status.
    unreadable, out_of_range = [], []
    for index, (bit, (kind, _, text)) in enumerate(zip(_BITS, kinds)):
        if not status & bit:
            continue
        if kind == _NOT_WHOLE:
            unreadable.append(f"{INPUTS[index]} {text} is not a whole number")
        elif kind == _NOT_SEX:
            unreadable.append(f"{INPUTS[index]} {text} is not {_corvane.SEX_SPELLINGS}")
        elif kind == _BEYOND:
            out_of_range.append(_corvane.describe_rejected_input(index, text))
        else:
            out_of_range.append(_corvane.describe_rejection(bit, *values))
    clauses = unreadable + out_of_range
    inputs = tuple(name for name, bit in zip(INPUTS, _BITS) if status & bit)
    return RejectedInput("; ".join(clauses), inputs, status)


def compute(weight: Any, height: Any, age: Any, adc: Any, sex: Any, *,
            point: bool = True) -> Record:
    """The record of one measurement.

    ``weight`` in kg, ``height`` in cm, ``age`` in years, ``adc`` the scale's impedance count,
    ``sex`` 1 or 2, or as the tool spells it: ``"m"``, ``"male"``, ``"f"``, ``"female"`` in
    any case, or ``"1"``, ``"2"``. ``height``, ``age``, ``adc`` and ``sex`` must be whole
    numbers: ``175.0`` is taken, ``175.5`` is rejected as not whole, never truncated.

    ``point=True`` gives texts with ``"."``; ``point=False`` uses the decimal separator of the
    numeric locale in effect (``locale.setlocale(locale.LC_NUMERIC, ...)``), as the C++ record
    does.

    Raises ``RejectedInput`` naming every rejected input (out of range, not whole, or missing:
    ``None`` or pandas' ``NA``) with the library's words, ``TypeError`` for an input that is
    not a real number. Nothing is printed.
    """
    given = (weight, height, age, adc, sex)
    kinds = [_scalar(value, index) for index, value in enumerate(given)]
    values = [c if kind == _OK else stand_in
              for (kind, c, _), stand_in in zip(kinds, _IN_RANGE)]
    values[1:] = [int(v) for v in values[1:]]
    bits = 0
    for bit, (kind, _, _) in zip(_BITS, kinds):
        if kind != _OK:
            bits |= bit
    status, counts, texts, obesity_level = _corvane.compute(*values, bool(point))
    status |= bits
    if status:
        raise _rejection(status, values, kinds)
    return Record(counts, texts, obesity_level, values)


def _object_value(index: int) -> Any:
    def convert(value: Any) -> Any:
        kind, c, _ = _scalar(value, index)
        return c if kind == _OK else None
    return convert


def _na() -> Any:
    import sys

    pandas = sys.modules.get("pandas")
    return getattr(pandas, "NA", None)


def _prepare(value: Any, index: int) -> Tuple[np.ndarray, Optional[np.ndarray]]:
    """(array the extension reads, bool array of the rows rejected here, or None)."""
    name = INPUTS[index]
    mask: Optional[np.ndarray] = None
    if isinstance(value, np.ma.MaskedArray):
        # A masked entry is missing, whatever its hidden data holds.
        mask = np.ma.getmaskarray(value)
        value = np.ma.getdata(value)
    array = np.asarray(value)
    kind = array.dtype.kind
    rejected: Optional[np.ndarray] = None
    if kind == "O":
        flat = np.ascontiguousarray(array).reshape(-1)
        converted, rejected = _corvane.objects(flat, index, _na(), _object_value(index))
        array = converted.reshape(array.shape)
        rejected = rejected.reshape(array.shape)
    elif kind == "U" and index == _SEX:
        flat = array.reshape(-1)
        converted, rejected = _corvane.sex_texts(flat)
        array = converted.reshape(array.shape)
        rejected = rejected.reshape(array.shape)
    elif kind not in "iuf":
        raise TypeError(f"{name} must be numeric, not an array of dtype {array.dtype}")
    elif kind == "f" and array.dtype.itemsize not in (4, 8):
        # float16 converts exactly; a longdouble weight to the nearest double, but a whole
        # input's fraction finer than a double must not round away.
        if index != _WEIGHT:
            rejected = np.trunc(array) != array
        array = array.astype(np.float64)
    elif not array.dtype.isnative:
        array = array.astype(array.dtype.newbyteorder("="))
    if rejected is not None:
        mask = rejected if mask is None else (mask | rejected)
    return array, mask


def _threads(threads: Any) -> int:
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, numbers.Integral):
        raise TypeError(f"threads must be an int, not {type(threads).__name__}")
    count = int(threads)
    if not 1 <= count <= _MAX_THREADS:
        raise ValueError(f"threads must be from 1 to {_MAX_THREADS}, not {count}")
    return count


# More threads than this are a mistake rather than a machine.
_MAX_THREADS = 1024

_DTYPES = tuple(np.dtype(np.float64) for _ in RESULTS) + (np.dtype(np.int8), np.dtype(np.uint8))


def _broadcast(values: Sequence[Any]) -> Tuple[Tuple[int, ...], List[np.ndarray],
                                               List[Optional[np.ndarray]]]:
    prepared = [_prepare(value, index) for index, value in enumerate(values)]
    shapes = {array.shape for array, _ in prepared}
    if len(shapes) == 1 and len(next(iter(shapes))) == 1:  # columns of one length
        return next(iter(shapes)), [a for a, _ in prepared], [m for _, m in prepared]
    try:
        shape = np.broadcast_shapes(*(array.shape for array, _ in prepared))
    except ValueError:
        listed = ", ".join(f"{n} {a.shape}" for n, (a, _) in zip(INPUTS, prepared))
        raise ValueError(f"the inputs do not broadcast to one shape: {listed}") from None
    arrays = [np.broadcast_to(array, shape).reshape(-1) for array, _ in prepared]
    masks = [None if mask is None else np.broadcast_to(mask, shape).reshape(-1)
             for _, mask in prepared]
    return shape, arrays, masks


def _outputs(out: Any, shape: Tuple[int, ...]) -> List[np.ndarray]:
    if not isinstance(out, Mapping):
        raise TypeError(f"out must be a result of compute_many (a dict of arrays), "
                        f"not {type(out).__name__}")
    missing = [key for key in KEYS if key not in out]
    if missing:
        raise ValueError(f"out lacks {', '.join(map(repr, missing))}; give it a result of "
                         f"compute_many of the same shape")
    arrays = []
    for key, dtype in zip(KEYS, _DTYPES):
        array = out[key]
        if not isinstance(array, np.ndarray) or array.dtype != dtype or array.shape != shape \
                or not array.flags.c_contiguous or not array.flags.writeable:
            what = (f"{type(array).__name__}" if not isinstance(array, np.ndarray) else
                    f"{array.dtype} array of shape {array.shape}"
                    f"{'' if array.flags.c_contiguous else ', not contiguous'}"
                    f"{'' if array.flags.writeable else ', read-only'}")
            raise ValueError(f"out[{key!r}] must be a writable contiguous {dtype} array of "
                             f"shape {shape}, not a {what}")
        arrays.append(array)
    return arrays


def _refuse_shared(outputs: List[np.ndarray], inputs: List[np.ndarray]) -> None:
    # Rows are written while later ones are still to be read: an out array over an input's
    # memory would change rows before they are computed.
    shared = _corvane.first_overlap(tuple(outputs), tuple(inputs))
    if shared is not None:
        raise ValueError(f"out[{KEYS[shared[0]]!r}] shares its memory with the "
                         f"{INPUTS[shared[1]]} input; give out arrays of their own")


def compute_many(weight: Any, height: Any, age: Any, adc: Any, sex: Any, *,
                 threads: int = 1, out: Any = None) -> Columns:
    """The results of many measurements, from numpy arrays or sequences.

    The five inputs may be of any integer or float dtype and are broadcast together (a
    scalar applies to every row). ``sex`` may also hold the tool's spellings as str (an
    object or str array, or pandas' categorical values). A ``height``, ``age``, ``adc`` or
    ``sex`` that is not a whole number, any value outside the 32-bit range, a missing value
    (``None``, ``pd.NA``, a masked entry of a ``numpy.ma`` array) and NaN reject their row,
    never truncated or wrapped.

    Returns a dict (typed as ``corvane.Columns``) of arrays of the broadcast shape: one
    float64 array per result (snake-case names, the same doubles as ``compute`` gives, NaN
    in rejected rows), ``obesity_level`` (int8, -1 in rejected rows) and ``status`` (uint8:
    0 for a computed row, else the sum of ``BAD_WEIGHT`` 1, ``BAD_HEIGHT`` 2, ``BAD_AGE`` 4,
    ``BAD_ADC`` 8, ``BAD_SEX`` 16 of the rejected inputs). ``compute`` on a rejected row
    raises the ``RejectedInput`` that says why.

    ``out``: a result of an earlier call of the same shape, written over and returned, so
    that repeated calls allocate nothing; its arrays may not share memory with the inputs.

    The rows are split over at most ``threads`` threads (1 to 1024); the GIL is released
    meanwhile. Ctrl-C stops the call within a fraction of a second (``out``, if given, then
    holds the rows done so far).
    """
    count = _threads(threads)
    shape, arrays, masks = _broadcast((weight, height, age, adc, sex))
    rows = arrays[0].shape[0]
    if out is None:
        result: Any = {key: np.empty(shape, dtype) for key, dtype in zip(KEYS, _DTYPES)}
        outputs = list(result.values())
    else:
        outputs = _outputs(out, shape)
        _refuse_shared(outputs, arrays)
        result = out
    flat = outputs if len(shape) == 1 else [array.reshape(-1) for array in outputs]
    _corvane.compute_many(tuple(arrays), tuple(masks), tuple(flat[:len(RESULTS)]),
                          flat[-2], flat[-1], rows, count)
    return result
