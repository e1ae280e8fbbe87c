"""Builds the Python package lptbus: the pure-Python files from python/lptbus
and the native module, which the project's CMake builds (with pybind11)
together with the shared library it links; both go into the package.

    pip install --no-build-isolation .

--no-build-isolation makes pip use the setuptools, wheel and pybind11 already
installed (Debian's python3-setuptools, python3-wheel, pybind11-dev) instead
of fetching them from a package index.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def version():
    header = (ROOT / "include" / "lptbus.h").read_text()
    parts = [re.search(rf"#define LPTBUS_VERSION_{part} +(\d+)", header).group(1)
             for part in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


class CMakeBuild(build_ext):
    """Configures the project with only what the package needs, builds the
    native module and installs the "python" component into the package."""

    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        package_dir = Path(self.get_ext_fullpath(ext.name)).resolve().parent.parent
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DLPTBUS_PYTHON=ON",
            "-DLPTBUS_BUILD_TESTS=OFF",
            "-DLPTBUS_BUILD_BENCHMARKS=OFF",
            "-DLPTBUS_BUILD_TOOLS=OFF",
            # The wheel carries the module with the library beside it.
            "-DLPTBUS_PYTHON_INSTALL_DIR=.",
            "-DLPTBUS_PYTHON_BUNDLE_LIBRARY=ON",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "lptbus_python", "--parallel", jobs],
                       check=True)
        subprocess.run(["cmake", "--install", str(build_dir), "--component", "python",
                        "--prefix", str(package_dir)], check=True)


setup(
    name="lptbus",
    version=version(),
    description="Drive an I2C bus through a PC parallel port, or through its virtual bench",
    python_requires=">=3.9",
    packages=["lptbus"],
    package_dir={"": "python"},
    package_data={"lptbus": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("lptbus._native", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
