# SPDX-License-Identifier: MIT
"""The build backend of python/pyproject.toml: scikit-build-core on the project's root, as
`pip install .` or `python -m build` there would run it, with the root's build requirements."""

import os

_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _backend():
    os.chdir(_ROOT)
    from scikit_build_core import build

    return build


def _requires():
    try:
        import tomllib
    except ImportError:  # Python before 3.11; scikit-build-core brings tomli there
        import tomli as tomllib
    with open(os.path.join(_ROOT, "pyproject.toml"), "rb") as f:
        return list(tomllib.load(f)["build-system"]["requires"])


def _folder(path):
    return None if path is None else os.path.abspath(path)


def get_requires_for_build_wheel(config_settings=None):
    return _requires() + _backend().get_requires_for_build_wheel(config_settings)


def get_requires_for_build_sdist(config_settings=None):
    return _requires() + _backend().get_requires_for_build_sdist(config_settings)


def get_requires_for_build_editable(config_settings=None):
    return _requires() + _backend().get_requires_for_build_editable(config_settings)


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    folder = _folder(metadata_directory)
    return _backend().prepare_metadata_for_build_wheel(folder, config_settings)


def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    folder = _folder(metadata_directory)
    return _backend().prepare_metadata_for_build_editable(folder, config_settings)


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    wheels, metadata = _folder(wheel_directory), _folder(metadata_directory)
    return _backend().build_wheel(wheels, config_settings, metadata)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    wheels, metadata = _folder(wheel_directory), _folder(metadata_directory)
    return _backend().build_editable(wheels, config_settings, metadata)


def build_sdist(sdist_directory, config_settings=None):
    return _backend().build_sdist(_folder(sdist_directory), config_settings)
