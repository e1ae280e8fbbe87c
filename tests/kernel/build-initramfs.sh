#!/usr/bin/env bash
# Builds the test guest's whole root file system as one initramfs:
#   - the package as cmake --install puts it under /usr (tool, library,
#     header, pkg-config file), from the build folder given;
#   - examples/hello_lcd.c and examples/eeprom_after_recovery.c compiled
#     against that installed package, as a host program's author would, with
#     pkg-config;
#   - port_holder, the other owner of the port in the busy checks;
#   - every shared library these programs load, where ldd finds them here;
#   - busybox (static) for the shell and the commands of guest-init.sh;
#   - the kernel's parport, parport_pc, ppdev and lp modules with what they
#     depend on, uncompressed, and a modules.dep for busybox modprobe;
#   - root, alice (in the group lp) and bob (not in it).
#
# Usage: tests/kernel/build-initramfs.sh BUILD_DIR KERNEL_VERSION OUTPUT.cpio.gz
set -euo pipefail

build_dir=$(realpath "$1")
kernel_version=$2
output=$3
source_dir=$(realpath "$(dirname "$0")/../..")
modules_dir=/lib/modules/$kernel_version
busybox=/bin/busybox  # from busybox-static: the guest has no libc of its own for it
modules=(parport parport_pc ppdev lp)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
mkdir -p "$root"/{bin,sbin,usr/bin,usr/sbin,etc,proc,sys,dev,tmp,root,home/alice,home/bob}

# The package, as it is installed.
cmake --install "$build_dir" --prefix "$root/usr" --component Unspecified --strip >/dev/null
pc_file=$(find "$root/usr" -name lptbus.pc -print -quit)
if [[ -z $pc_file ]]; then
  echo "build-initramfs: the install put no lptbus.pc under $root/usr" >&2
  exit 1
fi

package_libdir=$(dirname "$(dirname "$pc_file")")

cc=${CC:-cc}
c_flags=(-std=c11 -O2 -Wall -Wextra -Werror)
pkg_config_flags=$(PKG_CONFIG_PATH=$(dirname "$pc_file") pkg-config --cflags --libs lptbus)
read -r -a lptbus_flags <<<"$pkg_config_flags"
"$cc" "${c_flags[@]}" -o "$root/usr/bin/hello_lcd" "$source_dir/examples/hello_lcd.c" "${lptbus_flags[@]}"
"$cc" "${c_flags[@]}" -o "$root/usr/bin/eeprom_after_recovery" "$source_dir/examples/eeprom_after_recovery.c" \
  "${lptbus_flags[@]}"
"$cc" "${c_flags[@]}" -o "$root/usr/bin/port_holder" "$source_dir/tests/kernel/port_holder.c"

# Shared libraries at the paths the programs were linked to find them, and a
# loader cache: the set-uid copy of the tool ignores every search path but
# the system's.
for program in "$root"/usr/bin/{lptbus,hello_lcd,eeprom_after_recovery,port_holder}; do
  while read -r library; do
    case $library in
      "$root"/*) ;;  # the package's own library, installed already
      /*) mkdir -p "$root$(dirname "$library")" && cp -L "$library" "$root$library" ;;
    esac
  done < <(LD_LIBRARY_PATH=$package_libdir ldd "$program" | grep -o '/[^ ]*')
done
(cd "$root" && find . -name '*.so*' -printf '%h\n' | cut -c 2- | sort -u) >"$root/etc/ld.so.conf"
ldconfig -r "$root"

cp "$busybox" "$root/bin/busybox"
ln -s busybox "$root/bin/sh"

# The modules with their dependencies, in modules.dep's own format, so that
# busybox modprobe loads them in order. Debian compresses them; busybox
# cannot read every compression, so they go in as plain .ko files.
declare -A wanted=()
for module in "${modules[@]}"; do
  line=$(grep -E "^([^:]*/)?${module}\.ko(\.[a-z]+)?:" "$modules_dir/modules.dep" || true)
  if [[ -z $line ]]; then
    echo "build-initramfs: $modules_dir/modules.dep has no module $module" >&2
    exit 1
  fi
  for path in ${line/:/}; do wanted[$path]=1; done
done
plain() { sed -E 's/\.ko\.(xz|zst|gz)\b/.ko/g'; }
for path in "${!wanted[@]}"; do
  target=$root$modules_dir/$(plain <<<"$path")
  mkdir -p "$(dirname "$target")"
  case $path in
    *.ko.xz) xz -dc "$modules_dir/$path" >"$target" ;;
    *.ko.zst) zstd -qdc "$modules_dir/$path" >"$target" ;;
    *.ko.gz) gzip -dc "$modules_dir/$path" >"$target" ;;
    *) cp "$modules_dir/$path" "$target" ;;
  esac
  awk -v module="$path:" '$1 == module' "$modules_dir/modules.dep" | plain >>"$root$modules_dir/modules.dep"
done

cat >"$root/etc/passwd" <<'EOF'
root:x:0:0:root:/root:/bin/sh
alice:x:1000:1000:lp member:/home/alice:/bin/sh
bob:x:1001:1001:not an lp member:/home/bob:/bin/sh
EOF
cat >"$root/etc/group" <<'EOF'
root:x:0:
lp:x:7:alice
alice:x:1000:
bob:x:1001:
EOF
chmod 1777 "$root/tmp"

install -m 0755 "$source_dir/tests/kernel/guest-init.sh" "$root/init"

# Everything belongs to root in the guest, whoever built it.
(cd "$root" && find . -print0 | cpio --null -o -H newc -R 0:0 --quiet) | gzip -1 >"$output"
