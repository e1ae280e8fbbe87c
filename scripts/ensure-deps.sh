#!/usr/bin/env bash
# Installs the Debian packages that a part of the work needs, where they are
# missing. Safe to run again: it does nothing when all are there.
#
#   scripts/ensure-deps.sh [SET...]    (no set: every set)
#
#   build     the library, the bench and the tool (what the demo needs; the
#             tool's serve is left out without libfuse3-dev)
#   test      the test suite, the benchmarks, the fuzzer and the Python package
#             (with FUSE for `lptbus serve`)
#   kernel    a real Linux kernel under QEMU, with the bench served behind its port
#   packages  building and checking the Debian packages
#   windows   the MinGW-w64 builds and Wine to run them
set -euo pipefail

declare -A sets=(
  [build]="cmake ninja-build g++ pkg-config libcli11-dev libedit-dev help2man ccache"
  [test]="clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
          sigrok-cli libxml2-utils python3 valgrind groff-base
          pybind11-dev python3-pybind11 python3-pytest python3-setuptools
          python3-wheel python3-pip python3-venv fuse3 libfuse3-dev"
  [kernel]="qemu-system-x86 linux-image-amd64 busybox-static cpio xz-utils fuse3 libfuse3-dev"
  [packages]="build-essential dpkg-dev debhelper dh-python python3-dev lintian libfuse3-dev"
  [windows]="g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64"
)
all_sets=(build test kernel packages windows)

wanted=("$@")
if ((${#wanted[@]} == 0)); then
  wanted=("${all_sets[@]}")
fi
packages=()
for set in "${wanted[@]}"; do
  if [[ -z ${sets[$set]+set} ]]; then
    echo "ensure-deps: no set '$set' (sets: ${all_sets[*]})" >&2
    exit 2
  fi
  read -r -d '' -a members <<<"${sets[$set]}" || true
  packages+=("${members[@]}")
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
