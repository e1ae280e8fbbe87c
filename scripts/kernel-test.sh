#!/usr/bin/env bash
# The library and the tool against a real Linux kernel: Debian's own kernel
# booted under QEMU (TCG, no KVM needed) with an ISA parallel port at 0x378,
# its parport, parport_pc, ppdev and lp drivers, and the installed package in
# a small initramfs. Behind the guest's port is a virtual bench that the
# host's `lptbus serve` makes a ppdev port file of, which QEMU's parallel
# character device drives register by register. Two boots: one drives the
# bus through parport_pc and ppdev, one through direct I/O with no driver
# loaded (tests/kernel/guest-init.sh holds the checks). This side prints the
# guest's console and the bench's report, turns the guest's PASS/FAIL lines
# into the result and checks that the report shows what the guest did.
#
# Usage: scripts/kernel-test.sh [BUILD_DIR]   (default: build/release, else
# build/default; the tool, the library and the man page must be built, the
# tool with serve, that is with libfuse3-dev installed)
# LPTBUS_KERNEL_TEST_BENCH="--absent 0" adds bench options to both benches,
# to see the stage fail on a bench that breaks what the guest relies on.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
boot_limit=${LPTBUS_KERNEL_TEST_TIMEOUT:-120}  # seconds for one boot and its checks
serve_limit=10  # seconds for the port file to answer

build_dir=${1:-}
if [[ -z $build_dir ]]; then
  for candidate in build/release build/default; do
    if [[ -x $candidate/tools/lptbus ]]; then
      build_dir=$candidate
      break
    fi
  done
fi
if [[ -z $build_dir || ! -x $build_dir/tools/lptbus ]]; then
  echo "kernel-test: no built tool in ${build_dir:-build/release or build/default}: build it first" >&2
  exit 1
fi
tool=$build_dir/tools/lptbus
if ! "$tool" serve --help >/dev/null 2>&1; then
  echo "kernel-test: $tool has no serve: install libfuse3-dev (scripts/ensure-deps.sh kernel) and build again" >&2
  exit 1
fi

# The newest kernel whose modules are installed.
kernel_version=""
for version in $(find /boot -maxdepth 1 -name 'vmlinuz-*' -printf '%f\n' | sed 's/^vmlinuz-//' | sort -V -r); do
  if [[ -f /lib/modules/$version/modules.dep ]]; then
    kernel_version=$version
    break
  fi
done
if [[ -z $kernel_version ]]; then
  echo "kernel-test: no /boot/vmlinuz-* with its modules: install linux-image-amd64 (scripts/ensure-deps.sh)" >&2
  exit 1
fi

scratch=$(mktemp -d)
serve_pid=""
cleanup() {
  if [[ -n $serve_pid ]]; then
    kill -TERM "$serve_pid" 2>/dev/null || true
    wait "$serve_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
initramfs=$scratch/initramfs.cpio.gz

tests/kernel/build-initramfs.sh "$build_dir" "$kernel_version" "$initramfs"

passed=0
failed=0

# host_check NAME WHY: a check of this side, counted with the guest's.
host_check() {
  if [[ -z $2 ]]; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1: $2"
    failed=$((failed + 1))
  fi
}

# boot MODE SERVE_OPTIONS...: serves a bench built from the options, boots
# the guest with its checks for MODE (ppdev or direct) on it, stops the
# bench and checks its report.
boot() {
  local mode=$1
  shift
  local port=$scratch/port-$mode
  local served=$scratch/serve-$mode.log
  local console=$scratch/console-$mode.log
  "$tool" serve "$@" "$port" 2>"$served" &
  serve_pid=$!
  local waited=0
  until grep -q ' answers as a parallel port' "$served"; do
    if ! kill -0 "$serve_pid" 2>/dev/null || ((waited >= serve_limit * 10)); then
      cat "$served"
      host_check "serve-$mode" "the port file did not answer within $serve_limit s"
      serve_pid=""
      return
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  echo "kernel-test: booting $kernel_version for the checks through $mode, the bench served by" \
    "'lptbus serve $*'"

  local qemu_status=0
  timeout --kill-after=10 "$boot_limit" qemu-system-x86_64 \
    -machine pc -accel tcg -m 256 -smp 1 \
    -nodefaults -nographic -no-reboot \
    -serial "file:$console" \
    -chardev "parallel,id=lpt0,path=$port" -device isa-parallel,chardev=lpt0,iobase=0x378,irq=7 \
    -kernel "/boot/vmlinuz-$kernel_version" -initrd "$initramfs" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 lptbus_checks=$mode" </dev/null || qemu_status=$?

  local serve_status=0
  kill -TERM "$serve_pid"
  wait "$serve_pid" || serve_status=$?
  serve_pid=""

  # Without the firmware's terminal escapes and the serial line's carriage returns.
  tr -d '\r' <"$console" | sed -E $'s/\x1b(\\[[0-9;?]*[A-Za-z]|c)//g' >"$console.lines"
  cat "$console.lines"
  echo "kernel-test: what lptbus serve said, and the bench's report:"
  sed 's/^/  | /' "$served"

  local guest_passed guest_failed end_line
  guest_passed=$(grep -c '^PASS ' "$console.lines" || true)
  guest_failed=$(grep -c '^FAIL ' "$console.lines" || true)
  end_line=$(grep -E '^END [0-9]+ checks' "$console.lines" || true)
  passed=$((passed + guest_passed))
  failed=$((failed + guest_failed))
  if ((qemu_status == 124 || qemu_status == 137)); then
    host_check "boot-$mode" "the guest did not finish within $boot_limit s (LPTBUS_KERNEL_TEST_TIMEOUT=SECONDS gives it longer on a loaded machine)"
  elif [[ -z $end_line ]]; then
    host_check "boot-$mode" "the guest stopped before its last check (QEMU exit status $qemu_status)"
  elif [[ $end_line != "END $((guest_passed + guest_failed)) checks"* ]]; then
    host_check "boot-$mode" "the guest reported '$end_line' but printed $((guest_passed + guest_failed)) results"
  fi

  # The report: the guest's text on the glass, its transactions (scan's
  # probes of empty addresses among them), and the bus as the bench saw it.
  local why=""
  ((serve_status == 0)) || why="lptbus serve exited with $serve_status"
  [[ -e $port ]] && why="${why:+$why; }$port is still there"
  grep -q "$port" /proc/self/mountinfo && why="${why:+$why; }$port is still mounted"
  host_check "serve-stopped-$mode" "$why"
  why=""
  grep -q '^|Hello from C' "$served" || why="no 'Hello from C' (hello_lcd) on the glass"
  grep -q '^|25°C →' "$served" || why="${why:+$why; }no '25°C →' (lcd print) on the glass"
  host_check "report-picture-$mode" "$why"
  why=""
  grep -qE '^bus: [0-9]{3,} transactions' "$served" || why="fewer than 100 transactions"
  grep -q '^no device answered at: 0x08(W) 0x09(W)' "$served" || why="${why:+$why; }no scan of the empty addresses"
  grep -q '^display datasheet limits: met' "$served" || why="${why:+$why; }display datasheet limits broken"
  host_check "report-bus-$mode" "$why"
}

# The bench holds SDA low from power-on until SCL has fallen a few times
# more than the guest's boot makes it fall: the BIOS's look at the port
# leaves SCL alone, parport_pc's probe (Debian 12's kernel) makes it fall 14
# times. Both guests then find the bus held, and recover frees it.
read -r -a changed_bench <<<"${LPTBUS_KERNEL_TEST_BENCH:-}"
boot ppdev --device eeprom24c02@0x50 --sda-held-clocks 19 "${changed_bench[@]}"
boot direct --device eeprom24c02@0x50 --sda-held-clocks 5 "${changed_bench[@]}"
# parport_pc's probe writes the data register whole, and so breaks the
# set-up times of START and STOP; with no driver loaded only the guest's
# own I2C, at the delay timing --find gave it, is on the bus.
if grep -q '^I2C timing: .*standard mode met' "$scratch/serve-direct.log"; then
  host_check report-timing-direct ""
else
  host_check report-timing-direct "the bus does not meet standard mode"
fi

elapsed=$((SECONDS - started))
echo "kernel-test: $passed passed, $failed failed, in $elapsed s"
((passed > 0 && failed == 0))
