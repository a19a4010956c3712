#!/usr/bin/env bash
# The Windows client as a user meets it, under Wine, against a real agency back
# end on this machine:
#   1. the back end with the demo agency on a fresh database;
#   2. a fresh private Wine prefix; the installer run silently with
#      /SERVER=<that back end>: program folder, crewmark.ini, Start-menu entry
#      and the uninstaller's registration are checked;
#   3. the installed program started (its --tour commands drive it): sign in,
#      every module with a row or figure of the demo agency, a new worker saved
#      and read back from the server, screenshots of the dashboard and the
#      workforce register;
#   4. a second start: the remembered session (the Windows credential store)
#      signs in by itself; sign out;
#   5. the silent uninstall: the program folder and the Start-menu entry go, the
#      user's settings stay.
#
#   client-under-wine.sh WORK SERVER_PROGRAM SETUP_EXE SCREENSHOT_FOLDER [installer]
# With "installer" only steps 1, 2 and 5 run (the user's settings are written
# by hand before the uninstall): the installer alone, without the program.
# WINE64 and WINESERVER name Wine's programs (Debian keeps them in /usr/lib/wine).
set -euo pipefail
work=$1
server_program=$2
setup=$3
shots=$4
mode=${5:-full}
here=$(cd "$(dirname "$0")" && pwd)
session=$here/wine-session.sh
WINE64=${WINE64:-wine64}
WINESERVER=${WINESERVER:-wineserver}
export WINE64 WINESERVER

[ -f "$setup" ] || { echo "no installer at $setup (scripts/package-windows makes it)"; exit 1; }
[ -x "$server_program" ] || { echo "no back end at $server_program"; exit 1; }

server_pid=""
client_pid=""
cleanup() {
  if [ -n "$client_pid" ]; then kill "$client_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  "$session" stop "$work/wine" >/dev/null 2>&1 || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  # A program that crashed gets a moment to write Wine's report of it.
  if [ -n "$client_pid" ]; then sleep "${CRASH_REPORT_WAIT:-0}"; fi
  for log in "$work/client.log" "$work/server.log"; do
    [ -s "$log" ] && { echo "---- $log (last lines)"; tail -n 30 "$log"; }
  done
  exit 1
}
pass() { echo "PASS: $*"; }

rm -rf "$work/server.log" "$work/client.log" "$work/demo.sqlite"*
mkdir -p "$work" "$shots"

# --- 1. the back end ------------------------------------------------------------
"$server_program" --listen 127.0.0.1:0 --database "sqlite:$work/demo.sqlite" --demo >"$work/server.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 1 300); do
  url=$(sed -n 's/^listening on \(https\?:[^ ]*\)$/\1/p' "$work/server.log" | head -n 1)
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$url" ] || fail "the back end did not start"
pass "back end at $url"

# --- 2. install -------------------------------------------------------------------
"$session" start "$work/wine"
export WINEPREFIX="$work/wine/prefix" HOME="$work/wine/home" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
DISPLAY=":$(head -n 1 "$work/wine/display")"
export DISPLAY
# A program that crashes gets Wine's report with its backtrace in the log, not
# a dialog on the test's display.
"$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
program_dir="$user_dir/AppData/Local/Programs/Varnel Crewmark"
program_windows='C:\users\'"$(id -un)"'\AppData\Local\Programs\Varnel Crewmark'
start_menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Varnel Crewmark.lnk"
settings_dir="$user_dir/AppData/Roaming/Varnel/Varnel Crewmark"

# A refused address installs nothing.
status=0
"$WINE64" "$setup" /S "/SERVER=ftp://agency.example/" </dev/null || status=$?
[ "$status" -ne 0 ] || fail "the installer took /SERVER=ftp://…"
[ ! -e "$program_dir" ] || fail "a refused install left $program_dir"
pass "an address that is not a web address is refused (exit $status), nothing installed"

"$session" run "$work/wine" "$setup" /S "/SERVER=$url" || fail "the silent install failed"
for file in Varnel_Crewmark.exe data/app.dll Uninstall.exe Qt6Core.dll platforms/qwindows.dll \
  tls/qschannelbackend.dll data/assets/fonts/DejaVuSans.ttf; do
  [ -f "$program_dir/$file" ] || fail "the install has no $file"
done
tr -d '\r' <"$program_dir/crewmark.ini" | grep -qx "default_server_url=$url" || fail "crewmark.ini does not name $url: $(cat "$program_dir/crewmark.ini")"
[ -f "$start_menu" ] || fail "no Start-menu entry"
"$WINE64" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VarnelCrewmark' /v UninstallString \
  2>/dev/null | grep -q 'Uninstall.exe' || fail "the uninstaller is not registered"
pass "installed per user into $program_windows with crewmark.ini, Start-menu entry and uninstaller"

if [ "$mode" = installer ]; then
  mkdir -p "$settings_dir"
  printf '{"server": "%s"}\n' "$url" >"$settings_dir/preferences.json"
else
# --- 3. the program -----------------------------------------------------------------
# Started as the Start-menu entry starts it: the installed program from its folder.
start_client() {
  coproc CLIENT { cd "$program_dir" && WINEDEBUG=${CLIENT_WINEDEBUG:--all} exec "$WINE64" "$program_windows\\Varnel_Crewmark.exe" --tour 2>>"$work/client.log"; }
  client_pid=$CLIENT_PID
  expect ready
}
# Sends a command and checks the answer: ask COMMAND EXPECTED (a prefix of the answer).
ask() {
  local reply
  printf '%s\n' "$1" >&"${CLIENT[1]}"
  IFS= read -r -t 180 reply <&"${CLIENT[0]}" || fail "no answer to \"$1\""
  reply=${reply%$'\r'}
  [[ "$reply" == "$2"* ]] || fail "\"$1\" answered \"$reply\" (expected \"$2\")"
  answer=$reply
}
expect() {
  local reply
  IFS= read -r -t 180 reply <&"${CLIENT[0]}" || fail "no \"$1\" from the program"
  reply=${reply%$'\r'}
  [ "$reply" = "$1" ] || fail "the program said \"$reply\" (expected \"$1\")"
}
stop_client() {
  ask quit "ok quit"
  # The end of its input as well, as a pipe's reader would see it.
  eval "exec ${CLIENT[1]}>&-"
  for _ in $(seq 1 300); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$client_pid" 2>/dev/null || fail "the program did not end after quit"
  client_pid=""
}
screenshot() {
  # The window: 1280 x 720 at (10, 10), and a margin.
  import -display "$DISPLAY" -window root -crop 1300x740+0+0 +repage "$shots/$1" || fail "no screenshot $1"
}

start_client
ask screen "ok screen login"
ask "signin demo@varnel-crewmark.om not-the-password" "error signin: Invalid email or password"
ask "signin demo@varnel-crewmark.om crewmark-demo" "ok signin"
pass "signed in against $url"

# Every module with a row or figure of the demo agency.
modules=("Dashboard=Contracting Cos" "CRM & Sales=Galfar Engineering" "Workforce=Hasib"
  "Clients=Galfar Engineering" "Deployments=Galfar" "Timesheets=OMR" "Invoices=INV-"
  "WPS Payroll=September 2026 (Monthly)" "Accounting=Accounts Receivable" "Visa Radar=Hasib"
  "Settings=OMR")
for entry in "${modules[@]}"; do
  ask "open ${entry%%=*}" "ok open"
  ask "find ${entry#*=}" "ok find"
done
pass "every module shows the demo agency"
# The dashboard once the sign-in's messages have gone.
ask "open Dashboard" "ok open"
sleep 4
screenshot windows-dashboard.png

badge="LB-WIN$(date +%s | tail -c 5)"
ask "open Workforce" "ok open"
ask "add-worker $badge Imran Saleem" "ok add-worker"
ask "open Dashboard" "ok open"
ask "open Workforce" "ok open"
ask "find $badge" "ok find"
screenshot windows-workforce.png
pass "worker $badge saved and read back from the back end"
stop_client

# Remembered: the password and the session token are in the credential store
# (Wine keeps it in the registry under "Credential Manager"), never in a file
# of the user's settings.
[ -f "$settings_dir/preferences.json" ] || fail "no settings in $settings_dir"
if grep -rqF crewmark-demo "$settings_dir"; then fail "the password is in a file of $settings_dir"; fi
"$WINE64" reg query 'HKCU\Software\Wine\Credential Manager' /s 2>/dev/null | grep -q 'Varnel Crewmark' ||
  fail "no credential of Varnel Crewmark in the credential store"
pass "password and session remembered in the credential store"

# --- 4. remembered across a restart -------------------------------------------------------
start_client
ask screen "ok screen shell"
ask "open Workforce" "ok open"
ask "find $badge" "ok find"
pass "the remembered session signed in by itself after a restart"
ask signout "ok signout"
ask screen "ok screen login"
stop_client
pass "signed out"
[ -f "$settings_dir/preferences.json" ] || fail "no settings in $settings_dir"

fi

# --- 5. uninstall ------------------------------------------------------------------------
"$session" run "$work/wine" "$program_windows\\Uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller runs on from a copy of itself and ends on its own.
for _ in $(seq 1 300); do [ -e "$program_dir" ] || break; sleep 0.1; done
[ ! -e "$program_dir" ] || fail "the program folder is still there: $(ls -A "$program_dir")"
[ ! -e "$start_menu" ] || fail "the Start-menu entry is still there"
[ -f "$settings_dir/preferences.json" ] || fail "the uninstaller took the user's settings"
pass "uninstalled: program folder and Start-menu entry gone, the user's settings kept"
