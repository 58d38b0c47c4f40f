# SPDX-License-Identifier: MIT
"""dist_info.py SOURCE_DIR VERSION DIST_INFO_DIR - the metadata of a system install.

Writes DIST_INFO_DIR/METADATA from SOURCE_DIR/pyproject.toml with the
library scikit-build-core writes a wheel's with (pyproject-metadata), the version being the
project's, as CMake read it from the same place pyproject.toml does.
"""

import pathlib
import sys

try:
    import tomllib
except ImportError:  # Python before 3.11
    import tomli as tomllib

try:
    import packaging.version
    import pyproject_metadata
except ImportError:
    sys.exit("dist_info.py: needs the pyproject-metadata module "
             "(Debian: python3-pyproject-metadata)")


def main() -> None:
    source, version, target = sys.argv[1:]
    source_dir = pathlib.Path(source)
    with open(source_dir / "pyproject.toml", "rb") as f:
        data = tomllib.load(f)
    metadata = pyproject_metadata.StandardMetadata.from_pyproject(data, source_dir)
    metadata.version = packaging.version.Version(version)
    folder = pathlib.Path(target)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "METADATA").write_bytes(bytes(metadata.as_rfc822()))


if __name__ == "__main__":
    main()
