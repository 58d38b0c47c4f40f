# SPDX-License-Identifier: MIT
"""The package's page (python/README.md, the wheel's long description): its examples run as
written, and the sentences and numbers they show are the library's."""

import doctest
from pathlib import Path

from conftest import need

README = Path(__file__).resolve().parents[1] / "README.md"


def test_examples_give_what_the_page_shows():
    need("pandas")
    failures, tried = doctest.testfile(str(README), module_relative=False,
                                       optionflags=doctest.ELLIPSIS)
    assert tried > 10 and failures == 0
