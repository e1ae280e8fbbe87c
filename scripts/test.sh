#!/usr/bin/env bash
# Every test: install what is missing, then configure, build and run the
# whole suite with GCC, with AddressSanitizer + UBSan, and with Clang.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-deps.sh
jobs=$(nproc)

for preset in default asan clang; do
  echo "=== ${preset} ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
