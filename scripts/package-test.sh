#!/usr/bin/env bash
# The Debian packages, end to end: build them from a copy of the source (so
# the .deb files land outside the checkout), check them with lintian,
# install them with apt-get, try the installed copy as a user would (the
# tool on the virtual bench, the Python package with Debian's python3, the C
# and C++ examples built with pkg-config and with find_package), then purge
# them again. Needs root or sudo, and none of the packages installed before.
#
#   bash scripts/package-test.sh          # keep the .deb files: --keep DIR
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

keep=
if [[ ${1:-} == --keep ]]; then
  keep=$(realpath -m "${2:?--keep needs a folder}")
fi

scripts/ensure-deps.sh

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
packages=(liblptbus1 liblptbus-bench1 liblptbus-dev lptbus python3-lptbus)
installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed"
}
for package in "${packages[@]}"; do
  if installed "$package"; then
    echo "package-test: $package is installed already; purge it first (the test removes what it installs)" >&2
    exit 2
  fi
done

# The package's version is the header's.
version=$(sed -n 's/^#define LPTBUS_VERSION_\(MAJOR\|MINOR\|PATCH\) \+\([0-9]\+\)$/\2/p' include/lptbus.h | paste -sd.)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [[ $version != "$changelog_version" ]]; then
  echo "package-test: include/lptbus.h says $version, debian/changelog says $changelog_version" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/lptbus-package.XXXXXX")
cleanup() {
  local status=$?
  for package in "${packages[@]}"; do
    if installed "$package"; then
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null || status=1
      break
    fi
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# The files of the checkout, committed or not, but not its build trees.
tree=$work/lptbus-$version
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - | tar -xf - -C "$tree"
else
  tar -cf - --exclude=./build --exclude=./install . | tar -xf - -C "$tree"
fi
# The copy is a checkout of its own, so that the build is seen to leave the
# sources as it found them (all it makes is in folders .gitignore names).
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=package-test -c user.email=package-test@localhost commit -q -m "the sources"

# Compiled through ccache where it is installed, with the cache in the
# user's cache folder (debhelper gives the build a HOME of its own). Seen
# from the copy's own folder, one run's compilations are the next one's.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=$tree CCACHE_NOHASHDIR=true
  CCACHE_DIR=${CCACHE_DIR:-$(ccache --get-config cache_dir)}
  export CCACHE_DIR
fi

echo "=== package: build ==="
start=$SECONDS
(cd "$tree" &&
  DEB_BUILD_OPTIONS="parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
  timeout 1800 dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || {
  tail -n 60 "$work/build.log" >&2
  echo "package-test: dpkg-buildpackage failed (log above)" >&2
  exit 1
}
echo "built in $((SECONDS - start)) s:"
(cd "$work" && ls -1 ./*.deb)
left=$(git -C "$tree" status --porcelain)
if [[ -n $left ]]; then
  printf '%s\n' "$left" >&2
  echo "package-test: the build changed the checkout (above)" >&2
  exit 1
fi
# The packager's build is the project's optimised one (-O3 with the
# distribution's hardening flags), where the compiler finds a few things
# that it does not at -O2. Warnings do not stop a packager's build; they
# fail this check.
if grep -E '^[^ :]+:[0-9]+(:[0-9]+)?: warning: ' "$work/build.log" >"$work/warnings.log"; then
  cat "$work/warnings.log" >&2
  echo "package-test: the compiler warned in the packages' build (above)" >&2
  exit 1
fi

echo "=== package: lintian ==="
timeout 600 lintian --fail-on error,warning --info "$work"/lptbus_"${version}"_*.changes

echo "=== package: install ==="
debs=()
for package in "${packages[@]}"; do
  debs+=("$work/${package}_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb")
done
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null

echo "=== package: the installed copy ==="
check=$work/check
mkdir -p "$check"
cd "$check"
# The installed tool, its manual page and completion.
/usr/bin/lptbus --sim demo >demo.txt
grep -q 'Hello, world!' demo.txt
# (grep reads all its input: with -q it would stop early, and pipefail
# would take the writer's broken pipe for a failure.)
dpkg -L lptbus >files.txt
grep -qx '/usr/share/man/man1/lptbus.1.gz' files.txt
grep -qx '/usr/share/bash-completion/completions/lptbus' files.txt
# The README and the manuals with the tool, the examples with the headers.
grep -Eqx '/usr/share/doc/lptbus/README.md(.gz)?' files.txt
grep -Eqx '/usr/share/doc/lptbus/docs/tool.md(.gz)?' files.txt
grep -qx '/usr/share/doc/lptbus/docs/adapter.svg' files.txt
# The library and the bench library, each in its package; the bench
# exports its C interface and nothing else.
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dpkg -L liblptbus1 >files.txt
grep -qx "/usr/lib/$triplet/liblptbus.so.1" files.txt
if grep -q 'liblptbus_bench' files.txt; then
  echo "package-test: liblptbus1 holds the bench library" >&2
  exit 1
fi
dpkg -L liblptbus-bench1 >files.txt
grep -qx "/usr/lib/$triplet/liblptbus_bench.so.1" files.txt
nm -D --defined-only "/usr/lib/$triplet/liblptbus_bench.so.1" | awk '{print $NF}' >exports.txt
if grep -v '^lptbus_bench_' exports.txt >strays.txt; then
  cat strays.txt >&2
  echo "package-test: liblptbus_bench.so.1 exports more than lptbus_bench.h (above)" >&2
  exit 1
fi
grep -qx 'lptbus_bench_create' exports.txt
dpkg -L liblptbus-dev >files.txt
grep -qx "/usr/lib/$triplet/liblptbus_bench.so" files.txt
grep -qx '/usr/include/lptbus_bench.h' files.txt
grep -qx '/usr/share/doc/liblptbus-dev/examples/hello_lcd.c' files.txt
grep -qx '/usr/share/doc/liblptbus-dev/examples/CMakeLists.txt' files.txt
dpkg -L python3-lptbus >files.txt
grep -Eqx '/usr/share/doc/python3-lptbus/python.md(.gz)?' files.txt
# The Python package with Debian's interpreter, from its own folder.
env -u PYTHONPATH -u PYTHONHOME /usr/bin/python3 - <<'EOF'
import lptbus
assert lptbus.__file__.startswith("/usr/lib/python3/dist-packages/"), lptbus.__file__
with lptbus.Bench(expanders=[3]) as bench:
    with lptbus.open() as bus:
        bus.expander(3).write(0xA5)
        assert bus.expander(3).read() == 0xA5
print("python3: lptbus from", lptbus.__file__)
EOF
# The examples against the installed headers and library: pkg-config, whose
# paths are the system's own, not climbing out of its folder ...
read -r -a flags <<<"$(pkg-config --cflags --libs lptbus)"
if [[ ${flags[*]} == *..* || ${flags[*]} != *-llptbus* ]]; then
  echo "package-test: pkg-config gives ${flags[*]}" >&2
  exit 1
fi
cc -std=c11 -Wall -Wextra -Werror "$source_dir/examples/hello_lcd.c" "${flags[@]}" -o hello_lcd
c++ -std=c++20 -Wall -Wextra -Werror "$source_dir/examples/hello.cpp" "${flags[@]}" -o hello
# ... and find_package(lptbus), with nothing but the system's search path.
cmake -S "$source_dir/examples" -B examples -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build examples >/dev/null
for program in hello_lcd hello examples/hello_lcd examples/hello; do
  ldd "$program" >libraries.txt
  grep -Eq "liblptbus.so.1 => /(usr/)?lib/" libraries.txt
done
# The installed library finds the installed bench library for a program
# run under the tool's bench.
/usr/bin/lptbus sim -- ./hello_lcd >sim.txt
echo "the tool, python3, the C and C++ examples and the bench library work with the installed packages"

if [[ -n $keep ]]; then
  mkdir -p "$keep"
  cp "$work"/*.deb "$keep"/
fi
echo "=== package: remove ==="
cd "$source_dir"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" >/dev/null
echo "packages built, checked and removed in $((SECONDS - start)) s"
