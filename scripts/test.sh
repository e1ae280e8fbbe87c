#!/usr/bin/env bash
# Every test: install what is missing, then run each stage in turn, and at
# the end say how long each took:
#   default   GCC, the whole suite with the Python package
#   sanitize  Clang with AddressSanitizer + UBSan, the whole suite, the
#             fuzzer's seeds and a fuzzing session with a fixed seed; the
#             thread tests once more under ThreadSanitizer
#   kernel    the tool and the library on a real Linux kernel under QEMU
#   packages  the Debian packages built (-O3, as a packager does), checked
#             with lintian, installed, tried and purged
#   windows   the MinGW-w64 builds, the x86_64 one with its suite under Wine
# The other presets (release, asan, clang, benchmark) are for developers:
# CONTRIBUTING.md says what each finds.
set -euo pipefail
cd "$(dirname "$0")/.."

stage_names=()
stage_seconds=()
stage=""
stage_start=$SECONDS
summary() {
  local status=${1:-$?}
  if [[ -n $stage ]]; then
    stage_names+=("$stage (failed)")
    stage_seconds+=($((SECONDS - stage_start)))
  fi
  echo "=== time per stage ==="
  local i
  for i in "${!stage_names[@]}"; do
    printf '%-20s %4d min %02d s\n' "${stage_names[$i]}" $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
  done
  printf '%-20s %4d min %02d s\n' "total" $((SECONDS / 60)) $((SECONDS % 60))
  exit "$status"
}
trap summary EXIT
begin() {
  stage=$1
  stage_start=$SECONDS
  echo "=== $stage ==="
}
end() {
  stage_names+=("$stage")
  stage_seconds+=($((SECONDS - stage_start)))
  stage=""
}

begin "install"
scripts/ensure-deps.sh
end
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

for preset in default sanitize; do
  begin "$preset"
  cmake --workflow --preset "$preset"
  end
done

begin "kernel"
bash scripts/kernel-test.sh build/default
end

# The Debian packages: built from a copy of the source, checked with lintian,
# installed, tried and purged.
begin "packages"
bash scripts/package-test.sh
end

# Under Wine a test program now and then fails to start: it ends at once,
# with no output. The mingw64 test preset runs a failed test once more, so a
# test fails the run only when it fails twice.
# One wineserver serves every Windows program of the run (a start then costs
# milliseconds, not seconds); it goes when the run ends, however it ends.
begin "windows"
wine_dir=/usr/lib/wine
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
"$wine_dir/wineserver" -p
stop_wine() {
  local status=$?
  "$wine_dir/wineserver" -k 2>/dev/null || true
  summary "$status"
}
trap stop_wine EXIT
"$wine_dir/wine64" wineboot --init
for preset in mingw64 mingw32; do
  echo "=== ${preset} ==="
  cmake --workflow --preset "$preset"
done
end
