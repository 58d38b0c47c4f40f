# SPDX-License-Identifier: MIT
"""Shared pieces of the suite: the C library itself as the oracle of its sentences, optional
test tools that must be there under CI, and the numeric locale."""

import ctypes
import locale

import pytest

from missing import missing


def pytest_configure(config):
    config.addinivalue_line("markers", "mypy: runs mypy on a consumer of the installed package")
    config.addinivalue_line("markers", "dask: runs the Dask example against the corvane tool")
    config.addinivalue_line("markers", "tool: compares with the corvane tool (CORVANE_TOOL)")


def need(module):
    """The module, or missing() (a skip, or under CI a failure) saying which is not there."""
    try:
        return __import__(module)
    except ImportError as e:
        missing(f"{module} is not installed ({e})")


class _CLibrary:
    """libcorvane_c as the extension loaded it, called through ctypes: the sentences the
    package must repeat come from the library, not from the package under test."""

    def __init__(self):
        import corvane  # noqa: F401  (loads the library)

        with open("/proc/self/maps") as maps:
            paths = {line.split()[-1] for line in maps if "libcorvane_c" in line}
        assert len(paths) == 1, paths
        self.path = paths.pop()
        self.lib = ctypes.CDLL(self.path)
        i32 = ctypes.c_int32
        self.lib.corvane_describe_rejection.argtypes = [
            ctypes.c_uint, ctypes.c_double, i32, i32, i32, i32, ctypes.c_char_p, ctypes.c_size_t]
        self.lib.corvane_describe_rejection.restype = ctypes.c_size_t
        self.lib.corvane_describe_rejected_input.argtypes = [
            ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t]
        self.lib.corvane_describe_rejected_input.restype = ctypes.c_size_t
        self.lib.corvane_compute.argtypes = [ctypes.c_double, i32, i32, i32, i32, ctypes.c_uint,
                                             ctypes.c_void_p]
        self.lib.corvane_compute.restype = ctypes.c_uint
        self.lib.corvane_input_name.argtypes = [ctypes.c_int]
        self.lib.corvane_input_name.restype = ctypes.c_char_p

    def _text(self, call, *args):
        buffer = ctypes.create_string_buffer(512)
        length = call(*args, buffer, len(buffer))
        assert length < len(buffer)
        return buffer.value.decode()

    def describe_rejection(self, status, weight, height, age, adc, sex):
        return self._text(self.lib.corvane_describe_rejection, status, weight, height, age, adc,
                          sex)

    def describe_rejected_input(self, index, text):
        return self._text(self.lib.corvane_describe_rejected_input, index, text.encode())

    def status(self, weight, height, age, adc, sex):
        return self.lib.corvane_compute(weight, height, age, adc, sex, 1, None)

    def input_names(self):
        return tuple(self.lib.corvane_input_name(i).decode() for i in range(5))


@pytest.fixture(scope="session")
def clib():
    return _CLibrary()


@pytest.fixture
def numeric_locale():
    """use(name) sets LC_NUMERIC (a missing locale fails under CI); restored afterwards."""
    saved = {category: locale.setlocale(category) for category in (locale.LC_NUMERIC,
                                                                   locale.LC_CTYPE)}

    def use(name, category=locale.LC_NUMERIC):
        try:
            locale.setlocale(category, name)
        except locale.Error:
            missing(f"locale {name} is not installed (ci/deps.sh generates it)")
        return locale.localeconv()["decimal_point"]

    yield use
    for category, name in saved.items():
        locale.setlocale(category, name)
