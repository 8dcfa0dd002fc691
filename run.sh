#!/usr/bin/env bash
# Builds the program (Release, in build-release/) and starts it.
#
#   ./run.sh                 on the user's own data folder
#   ./run.sh --demo          on a throw-away data folder with one account on a throw-away Dovecot
#                            (POP3) and Postfix (SMTP) on loopback; both servers and the folder go
#                            when the program ends. The servers need root: sudo when not root.
#   --seconds N              the program closes itself, by its normal close, after N seconds
#
# Needs a display (DISPLAY or WAYLAND_DISPLAY), or QT_QPA_PLATFORM (e.g. offscreen) set.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: ./run.sh [--demo] [--seconds N]" >&2
  exit 2
}

demo=0
seconds=""
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) demo=1 ;;
    --seconds)
      [ $# -ge 2 ] || usage
      seconds=$2
      shift
      ;;
    --seconds=*) seconds=${1#--seconds=} ;;
    *) usage ;;
  esac
  shift
done
if [ -n "$seconds" ] && ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "run.sh: --seconds takes a whole number of seconds" >&2
  exit 2
fi

# Before anything is installed or built: without a display the program could not show a window.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen to run without one" >&2
  exit 1
fi

tools/install_packages.sh

build="build-release"
targets=(korvi)
[ "$demo" -eq 0 ] || targets+=(korvi_demo)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVI_BENCH=OFF >/dev/null
# Only the program (and the demo's driver): the tests are not built here.
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

program="$PWD/$build/app/korvi"
[ -z "$seconds" ] || export KORVI_CLOSE_AFTER_SECONDS="$seconds"

if [ "$demo" -eq 0 ]; then
  exec "$program"
fi

driver="$PWD/$build/tests/korvi_demo"
if [ "$(id -u)" -eq 0 ]; then
  exec "$driver" "$program"
fi
# sudo clears the environment: what the program needs of it is handed over by name. The driver
# runs the program as this user again, never as root.
passed=()
for name in DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_RUNTIME_DIR XDG_SESSION_TYPE XDG_CURRENT_DESKTOP \
  XDG_CONFIG_HOME XDG_DATA_HOME DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM QT_SCALE_FACTOR \
  LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES TZ KORVI_CLOSE_AFTER_SECONDS; do
  [ -z "${!name:-}" ] || passed+=("$name=${!name}")
done
exec sudo env "${passed[@]}" "$driver" "$program"
