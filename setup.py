"""Builds the Python module ccomments for pip, from this source tree:

    /usr/bin/python3 -m pip install --no-build-isolation .

with setuptools and pybind11 already installed (Debian: python3-setuptools
python3-pybind11 python3-dev); nothing is fetched. The module is the same as
the CMake build's (option CCOMMENTS_PYTHON): the library's sources compiled
into the extension ccomments._core, and the package around it.
"""

import re
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

root = Path(__file__).parent
library = Path("src/library")


def project_version() -> str:
    """The version, written once: in project() in CMakeLists.txt."""
    text = (root / "CMakeLists.txt").read_text()
    return re.search(r"project\(ccomments VERSION ([0-9.]+)", text).group(1)


version = project_version()

core = Pybind11Extension(
    "ccomments._core",
    sources=[str(library / "python/core.cpp")]
    + sorted(str(path) for path in library.glob("*.cpp")),  # every source of the library
    include_dirs=["include", "src"],
    define_macros=[("CCOMMENTS_VERSION", f'"{version}"')],
    cxx_std=20,
)

setup(
    name="ccomments",
    version=version,
    description="The comments of C and C++ source, with their positions, exact to the byte",
    license="MIT",
    python_requires=">=3.9",
    packages=["ccomments"],
    package_dir={"ccomments": str(library / "python/ccomments")},
    package_data={"ccomments": ["py.typed", "*.pyi"]},
    ext_modules=[core],
    cmdclass={"build_ext": build_ext},
    extras_require={"dask": ["dask[bag]", "distributed"]},
    zip_safe=False,
)
