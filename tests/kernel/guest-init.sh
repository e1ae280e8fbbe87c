#!/bin/sh
# /init of the test guest: the kernel's own parallel-port drivers (parport,
# parport_pc, ppdev, lp) on QEMU's ISA port at 0x378, with a virtual bench
# behind that port (the host's `lptbus serve`: an expander at 0x38 with its
# display, an EEPROM at 0x50), and the installed tool, library and C
# examples run against them as root, as a member of the group lp and as a
# user outside it.
#
# The kernel's command line names the checks: lptbus_checks=ppdev loads
# parport_pc and ppdev and drives the bus through them, as a member of lp,
# then checks who may open the port and who is kept out (busy, lp, set-uid,
# signals); lptbus_checks=direct loads no driver and drives the bus through
# direct I/O, as root. Either way the bench holds SDA low from power-on until
# `recover` clocks it free, and the bus is then driven at the delay that
# `timing --find` gives for standard mode.
#
# Each check prints "PASS name" or "FAIL name: why" on the console, followed
# by what the program said ("  | ..."); the last line is "END n checks". The
# host turns these lines into the result, and looks at the bench's report.

/bin/busybox mount -t proc proc /proc
/bin/busybox --install -s
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
exec </dev/console >/dev/console 2>&1
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
chown alice:alice /home/alice
chown bob:bob /home/bob

BASE=0x378
BASE_DECIMAL=888
DEVICE=/dev/parport0
ACTIVE=/proc/sys/dev/parport/parport0/devices/active
LIMIT=30  # seconds for one program; the host bounds the whole run
BOB_UID=1001
BOB_GID=1001

checks=0
failures=0

pass() {
  checks=$((checks + 1))
  echo "PASS $1"
}

fail() {
  checks=$((checks + 1))
  failures=$((failures + 1))
  echo "FAIL $1: $2"
}

# show TEXT: what a program said, under its check's line.
show() {
  [ -n "$1" ] && printf '%s\n' "$1" | sed 's/^/  | /'
  return 0
}

# verdict NAME WHY OUTPUT: PASS when WHY is empty, else FAIL with WHY.
verdict() {
  if [ -z "$2" ]; then pass "$1"; else fail "$1" "$2"; fi
  show "$3"
}

# why_not STATUS WANT_STATUS OUTPUT WANT_TEXT: what is wrong with a
# program's exit status and output, or nothing.
why_not() {
  why=""
  [ "$1" = "$2" ] || why="exit $1, not $2"
  case $3 in
    *"$4"*) ;;
    *) why="${why:+$why; }no '$4' in what it said" ;;
  esac
  echo "$why"
}

# run_as USER COMMAND...: COMMAND as USER with USER's groups, bounded in time.
# (busybox su takes options anywhere before its "--".)
run_as() {
  user=$1
  shift
  if [ "$user" = root ]; then
    timeout -s KILL "$LIMIT" "$@"
  else
    timeout -s KILL "$LIMIT" su -s /bin/sh -c 'exec "$@"' -- "$user" sh "$@"
  fi
}

# check NAME USER WANT_STATUS WANT_TEXT COMMAND...: COMMAND run as USER exits
# with WANT_STATUS and says WANT_TEXT.
check() {
  name=$1 user=$2 want_status=$3 want_text=$4
  shift 4
  out=$(run_as "$user" "$@" 2>&1)
  status=$?
  verdict "$name" "$(why_not "$status" "$want_status" "$out" "$want_text")" "$out"
}

# wait_until COMMAND...: up to 20 s for COMMAND to succeed; a COMMAND that
# exits with 2 says it never will.
wait_until() {
  tries=200
  while [ $tries -gt 0 ]; do
    "$@"
    case $? in
      0) return 0 ;;
      2) return 1 ;;
    esac
    usleep 100000
    tries=$((tries - 1))
  done
  return 1
}

holder_ready() {
  grep -q '^holding' /tmp/holder.out 2>/dev/null && return 0
  kill -0 "$holder" 2>/dev/null || return 2
  return 1
}

# held NAME MODE TARGET COMMAND...: while port_holder MODE TARGET holds the
# port (claim: a program with PPEXCL and PPCLAIM; watch: a driver such as lp,
# the registers read through /dev/port), root runs COMMAND. It must say the
# port is busy, exit 2, and leave the registers as the holder set them.
held() {
  name=$1 mode=$2 target=$3
  shift 3
  rm -f /tmp/holder.in /tmp/holder.out
  mkfifo /tmp/holder.in
  port_holder "$mode" "$target" </tmp/holder.in >/tmp/holder.out 2>&1 &
  holder=$!
  exec 3>/tmp/holder.in
  if ! wait_until holder_ready; then
    exec 3>&-
    kill -KILL $holder 2>/dev/null
    { wait $holder; } 2>/dev/null
    verdict "$name" "the holder could not take the port" "$(cat /tmp/holder.out)"
    return
  fi
  out=$(run_as root "$@" 2>&1)
  status=$?
  exec 3>&-  # the holder reads the registers again and lets go
  wait $holder
  holder_status=$?
  why=$(why_not "$status" 2 "$out" "busy")
  [ $holder_status -eq 0 ] || why="${why:+$why; }the holder's registers were written"
  verdict "$name" "$why" "$(cat /tmp/holder.out)
$out"
}

# The tool reading its script from standard input waits there, holding the
# port: that is where its ids and the port's owner are looked at.
waiting_for_script() {
  case $(cat "/proc/$session/syscall" 2>/dev/null) in
    "0 0x0 "*) return 0 ;;  # read(0, ...)
  esac
  [ -d "/proc/$session" ] || return 2
  return 1
}

# start_session USER COMMAND...: COMMAND (a tool running 'run -') in the
# background as USER, its script written through descriptor 4; succeeds once
# the tool waits for its first line. $session is its process id.
start_session() {
  user=$1
  shift
  rm -f /tmp/script.in /tmp/session.out
  mkfifo /tmp/script.in
  if [ "$user" = root ]; then
    "$@" </tmp/script.in >/tmp/session.out 2>&1 &
  else
    su -s /bin/sh -c 'exec "$@"' -- "$user" sh "$@" </tmp/script.in >/tmp/session.out 2>&1 &
  fi
  session=$!
  exec 4>/tmp/script.in
  wait_until waiting_for_script
}

# ids_of FIELD: the four ids (real, effective, saved, file system) of a
# status line of the session, on one line.
ids_of() {
  # shellcheck disable=SC2046 # the fields, split at the tabs
  set -- $(grep "^$1:" "/proc/$session/status")
  shift
  echo "$*"
}

port_owner() { cat "$ACTIVE"; }
port_free() { [ "$(port_owner)" = none ]; }

uptime_seconds() { cut -d . -f 1 /proc/uptime; }
booted=$(uptime_seconds)
echo "guest: $(uname -sr), $(busybox | head -n 1 | cut -d ' ' -f 1,2), up after $booted s"

mode=$(sed -n 's/.*lptbus_checks=\([a-z]*\).*/\1/p' /proc/cmdline)
echo "guest: the checks through $mode"

# What the bench has on its bus, as scan lists it.
BENCH_DEVICES="38 50"
DISPLAY_TEXT="25°C →"
EEPROM_BYTES="0x32 0x35 0x43"

# scan_addresses OUTPUT: the addresses in scan's grid that answered, e.g.
# "38 50" (its first row starts at 0x08).
scan_addresses() {
  printf '%s\n' "$1" | sed -n 's/^\([0-7]\)0:\(.*\)/\1 \2/p' | while read -r row cells; do
    column=0
    [ "$row" = 0 ] && column=8
    for cell in $cells; do
      [ "$cell" = "--" ] || printf '%s%x ' "$row" "$column"
      column=$((column + 1))
    done
  done | sed 's/ $//'
}

# recover_check USER IO: the bench holds SDA low from power-on for a few
# clocks more than the probing of the port at boot gives it, so this comes
# before anything else on the bus.
recover_check() {
  check "recover-$2" "$1" 0 "the bus is free after" lptbus --io "$2" recover
}

# bus_checks USER IO: the I2C checks through one way in, run as USER with
# --io IO. The display ends with hello_lcd's line and the UTF-8 text below.
bus_checks() {
  user=$1 io=$2
  out=$(run_as "$user" lptbus --sim timing --find 2>&1)
  status=$?
  delay=$(printf '%s\n' "$out" | sed -n 's/^standard mode.*--delay \([0-9]*\).*/\1/p')
  why=$(why_not "$status" 0 "$out" "standard mode")
  [ -n "$delay" ] || why="${why:+$why; }no delay for standard mode"
  verdict "timing-find-$io" "$why" "$out"
  delay=${delay:-0}

  check "detect-$io" "$user" 0 "0x38       0  yes" lptbus --io "$io" --delay "$delay" detect
  check "hello-lcd-$io" "$user" 0 "expander 0 (address byte 0x70)" hello_lcd
  check "lcd-print-$io" "$user" 0 "" lptbus --io "$io" --delay "$delay" lcd print --at 1,0 "$DISPLAY_TEXT"
  check "lcd-read-$io" "$user" 0 "\"$DISPLAY_TEXT" lptbus --io "$io" --delay "$delay" lcd read 0x40

  # The EEPROM answers nothing through its write cycle: the example polls
  # for it in one program, and here a shell polls with the tool.
  check "eeprom-example-$io" "$user" 0 "read it back" eeprom_after_recovery
  out=$(run_as "$user" lptbus --io "$io" --delay "$delay" transfer w4@0x50 0x10 $EEPROM_BYTES 2>&1)
  status=$?
  tries=1
  while [ $tries -lt 20 ]; do
    read_back=$(run_as "$user" lptbus --io "$io" --delay "$delay" transfer w1@0x50 0x10 r3 2>&1) && break
    tries=$((tries + 1))
  done
  why=$(why_not "$status" 0 "$read_back" "$EEPROM_BYTES")
  verdict "eeprom-transfer-$io" "$why" "$out
read back after $tries tries: $read_back"

  out=$(run_as "$user" lptbus --io "$io" --delay "$delay" scan 2>&1)
  status=$?
  found=$(scan_addresses "$out")
  why=$(why_not "$status" 0 "$out" "")
  [ "$found" = "$BENCH_DEVICES" ] || why="${why:+$why; }scan found '$found', not '$BENCH_DEVICES'"
  verdict "scan-$io" "$why" "$out"
}

if [ "$mode" = direct ]; then
  # No driver holds the port: root reaches it through direct I/O alone.
  recover_check root direct
  bus_checks root direct
  check ppdev-absent root 2 "no /dev/parportN" lptbus --io ppdev detect
  echo "guest: the checks took $(($(uptime_seconds) - booted)) s"
  echo "END $checks checks, $failures failed"
  sync
  poweroff -f
fi

# The drivers, and the device the way a udev rule gives it to the group lp.
modprobe parport_pc && modprobe ppdev
if [ -c $DEVICE ]; then
  chgrp lp $DEVICE
  chmod 0660 $DEVICE
fi
base=$(cut -f 1 /proc/sys/dev/parport/parport0/base-addr 2>/dev/null)
why=""
[ -c $DEVICE ] || why="no $DEVICE"
[ "$base" = $BASE_DECIMAL ] || why="${why:+$why; }parport0 is at '$base', not $BASE_DECIMAL"
verdict kernel-port "$why" "$(ls -l $DEVICE 2>&1; grep -H . /proc/sys/dev/parport/parport0/base-addr 2>&1)"

recover_check alice ppdev

# The ways in, as root: every one of them reaches the bench.
FOUND="0x38       0  yes"
check root-ppdev root 0 "$FOUND" lptbus --io ppdev detect
check root-direct root 0 "$FOUND" lptbus --io direct detect
check root-detect root 0 "$FOUND" lptbus detect

# A member of lp reaches the port through ppdev; a user outside it is told
# how to become one.
check lp-member-detect alice 0 "$FOUND" lptbus detect
check lp-member-direct alice 2 "root" lptbus --io direct detect
check non-member-ppdev bob 2 "permission denied on $DEVICE" lptbus --io ppdev detect
check non-member-detect bob 2 "permission denied on $DEVICE" lptbus detect

# The C example, built against the installed package.
check c-example-root root 0 "expander 0 (address byte 0x70)" hello_lcd
check c-example-non-member bob 2 "permission denied on $DEVICE" hello_lcd

# I2C through parport_pc and ppdev, as a member of lp.
bus_checks alice ppdev

# A port another program holds is never taken, whichever way is open to root.
held held-ppdev claim $DEVICE lptbus --io ppdev detect
held held-detect claim $DEVICE lptbus detect
held held-c-example claim $DEVICE hello_lcd

# The printer driver lp holds the port as well.
modprobe lp
if [ -c /dev/lp0 ]; then
  held lp-ppdev watch $BASE lptbus --io ppdev detect
  held lp-detect watch $BASE lptbus detect
  held lp-c-example watch $BASE hello_lcd
else
  verdict lp-loaded "lp did not attach to parport0" "$(lsmod)"
fi
if grep -q '^lp ' /proc/modules; then
  rmmod lp || echo "guest: lp could not be unloaded"
fi

# A set-uid copy opens the port as root, then is the user who ran it.
cp /usr/bin/lptbus /usr/bin/lptbus-setuid
chmod 4755 /usr/bin/lptbus-setuid
if start_session bob /usr/bin/lptbus-setuid --io ppdev run -; then
  uids=$(ids_of Uid)
  gids=$(ids_of Gid)
  groups=$(ids_of Groups)
  owner=$(port_owner)
  echo "detect" >&4  # the port still answers after root is gone
  exec 4>&-
  wait $session
  status=$?
  out=$(cat /tmp/session.out)
  owner_after=$(port_owner)
  everyone_bob="$BOB_UID $BOB_UID $BOB_UID $BOB_UID"
  everyone_bobs_group="$BOB_GID $BOB_GID $BOB_GID $BOB_GID"
  why=""
  [ "$uids" = "$everyone_bob" ] || why="Uid $uids, not $everyone_bob"
  [ "$gids" = "$everyone_bobs_group" ] || why="${why:+$why; }Gid $gids, not $everyone_bobs_group"
  case " $groups " in *" 0 "*) why="${why:+$why; }still in group 0: $groups" ;; esac
  case $owner in ppdev*) ;; *) why="${why:+$why; }the port's owner is '$owner', not ppdev" ;; esac
  more=$(why_not "$status" 0 "$out" "$FOUND")
  why="$why${more:+${why:+; }after giving up root: $more}"
  [ "$owner_after" = none ] || why="${why:+$why; }the port is still owned by $owner_after after the tool ended"
  verdict setuid-ids "$why" "Uid: $uids (real, effective, saved, fs) while holding the port
Gid: $gids
Groups: $groups
port owner: $owner, after the tool ended: $owner_after
$out"
else
  exec 4>&-
  kill -KILL $session 2>/dev/null
  { wait $session; } 2>/dev/null
  verdict setuid-ids "the set-uid tool did not get to its script" "$(cat /tmp/session.out)"
fi

# released_after SIGNAL NAME: a tool stopped by SIGNAL while it holds the
# port (refusing a second tool meanwhile) leaves it free for the next one.
released_after() {
  if ! start_session alice lptbus --io ppdev run -; then
    exec 4>&-
    kill -KILL $session 2>/dev/null
    { wait $session; } 2>/dev/null
    verdict "$2-release" "the tool did not get to its script" "$(cat /tmp/session.out)"
    return
  fi
  check "held-by-tool-before-$2" alice 2 "busy" lptbus --io ppdev detect
  kill -"$1" $session
  { wait $session; } 2>/dev/null  # without the shell's "Killed"
  exec 4>&-
  why=""
  wait_until port_free || why="the port is still owned by $(port_owner)"
  out=$(run_as alice lptbus --io ppdev detect 2>&1)
  more=$(why_not $? 0 "$out" "$FOUND")
  verdict "$2-release" "$why${more:+${why:+; }the next open: $more}" "$out"
}

released_after KILL sigkill
released_after TERM sigterm

echo "kernel log:"
dmesg | grep -E 'parport|ppdev|lp[0-9]' | sed 's/^/  | /'
echo "guest: the checks took $(($(uptime_seconds) - booted)) s"
echo "END $checks checks, $failures failed"
sync
poweroff -f
