#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tool need, where
# they are missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  sigrok-cli libxml2-utils python3 valgrind
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64
  libedit-dev help2man groff-base
  pybind11-dev python3-pybind11 python3-pytest python3-setuptools python3-wheel
  python3-pip python3-venv
  qemu-system-x86 linux-image-amd64 busybox-static cpio xz-utils
  build-essential dpkg-dev debhelper dh-python python3-dev lintian
)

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
