# SPDX-License-Identifier: MIT
"""missing(what): skips a test this machine lacks something for, or fails it in CI, whose
machine ci/deps.sh prepares with everything the tests need."""
import os

import pytest


def missing(what):
    if os.environ.get("CI") == "true":
        pytest.fail(f"{what}, and under CI=true no test may be skipped")
    pytest.skip(what)
