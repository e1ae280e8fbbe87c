#!/usr/bin/env bash
# Every test: install what is missing, then configure, build and run the
# whole suite in each workflow preset, one after the other: GCC, GCC in a
# plain Release build, AddressSanitizer + UBSan, Clang.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

for preset in default release asan clang; do
  echo "=== ${preset} ==="
  cmake --workflow --preset "$preset"
done
