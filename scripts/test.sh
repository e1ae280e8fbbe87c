#!/usr/bin/env bash
# Every test: install what is missing, then configure, build and run the
# whole suite in each workflow preset, one after the other: GCC, GCC in a
# plain Release build, AddressSanitizer + UBSan, Clang; then the Release
# build's tool and library on a real Linux kernel under QEMU; then the
# Debian packages, built, installed, tried and purged; then the Windows
# builds, the x86_64 one with its suite run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

for preset in default release asan clang; do
  echo "=== ${preset} ==="
  cmake --workflow --preset "$preset"
done

echo "=== kernel ==="
bash scripts/kernel-test.sh build/release

# The Debian packages: built from a copy of the source, checked with lintian,
# installed, tried and purged.
echo "=== packages ==="
bash scripts/package-test.sh

# Under Wine a test program now and then fails to start: it ends at once,
# with no output. The mingw64 test preset runs a failed test once more, so a
# test fails the run only when it fails twice.
# One wineserver serves every Windows program of the run (a start then costs
# milliseconds, not seconds); it goes when the run ends, however it ends.
echo "=== windows ==="
windows_start=$SECONDS
wine_dir=/usr/lib/wine
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
"$wine_dir/wineserver" -p
trap '"$wine_dir/wineserver" -k 2>/dev/null || true' EXIT
"$wine_dir/wine64" wineboot --init
for preset in mingw64 mingw32; do
  echo "=== ${preset} ==="
  cmake --workflow --preset "$preset"
done
echo "Windows builds and tests took $((SECONDS - windows_start)) s"
