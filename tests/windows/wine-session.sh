#!/usr/bin/env bash
# A private Wine for the Windows tests, kept under the build folder:
#   wine-session.sh start WORK   new prefix in WORK/prefix, an Xvfb display large
#                                enough for a 1920 x 1080 window, a wine server
#                                that stays up until stop
#   wine-session.sh run WORK PROGRAM ARGS...   runs a Windows program in it (once
#                                more when Wine failed to start it at all)
#   wine-session.sh stop WORK    ends the wine server and the display, removes
#                                the prefix
# WINE64 and WINESERVER name the programs (Debian keeps them in /usr/lib/wine).
set -euo pipefail
command=$1
work=$2
shift 2

WINE64=${WINE64:-wine64}
WINESERVER=${WINESERVER:-wineserver}
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# Wine links its folders into the home folder and adds menu entries there: a
# home of its own keeps the user's untouched.
export HOME="$work/home"
# No Mono or Gecko download prompts and no menu entries: the tests need none.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Ends the Xvfb that this script started for WORK, if it still runs.
stop_display() {
  local pid
  pid=$(cat "$work/xvfb.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && grep -qa Xvfb "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
  fi
  rm -f "$work/xvfb.pid"
}

stop_server() {
  if [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
  fi
}

case "$command" in
start)
  started=$SECONDS
  stop_server
  stop_display
  rm -rf "$work"
  mkdir -p "$work" "$HOME"
  # Nothing started here may keep the test's output open: CTest waits for it.
  setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$work/display" \
    </dev/null >"$work/xvfb.log" 2>&1 &
  echo $! >"$work/xvfb.pid"
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
  # A server that outlives each program, so that the prefix's services start once.
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p </dev/null >"$work/wineserver.log" 2>&1
  if ! "$WINE64" wineboot --init </dev/null >"$work/wineboot.log" 2>&1; then
    echo "creating the Wine prefix failed:" >&2
    cat "$work/wineboot.log" >&2
    exit 1
  fi
  # Wine stops the prefix's services whenever no Windows program runs, and starting
  # them again costs seconds per test: an idle program keeps them up until stop.
  setsid "$WINE64" notepad.exe </dev/null >"$work/idle.log" 2>&1 &
  echo "Wine prefix $WINEPREFIX on display $DISPLAY ready in $((SECONDS - started)) s"
  ;;
run)
  [ -s "$work/display" ] || { echo "no Wine session in $work: run its start first" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$work/display")"
  # Once in a while Wine fails to start a program at all: it ends at once,
  # without a word from the program. That is tried once more; a program that
  # ran and failed says why, and its result stands.
  output="$work/run-$$.out"
  for attempt in 1 2; do
    status=0
    "$WINE64" "$@" </dev/null >"$output" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 2 ]; then
      cat "$output"
      rm -f "$output"
      exit "$status"
    fi
    echo "wine-session: $1 ended with code $status before printing anything; starting it again" >&2
  done
  ;;
stop)
  stop_server
  stop_display
  # The prefix is some 700 MB; the logs stay.
  rm -rf "$WINEPREFIX" "$HOME"
  ;;
*)
  echo "usage: $0 start|run|stop WORK [PROGRAM ARGS...]" >&2
  exit 2
  ;;
esac
