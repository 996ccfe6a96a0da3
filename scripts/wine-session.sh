# Sourced by the scripts that run Windows programs: one Xvfb display and one persistent
# wineserver for the whole run, and a Wine prefix that is created once and then reused.
# Stops both when the sourcing script exits.

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

wine_session_stop() {
  wineserver -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}

display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap wine_session_stop EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

wine_server_start
# The suite's session is at 96 DPI. A run cut short during a test of another DPI leaves that
# DPI in the prefix: a new session at 96 then, before any test.
if grep -qi '^"LogPixels"=dword:' "$WINEPREFIX/user.reg" 2>/dev/null &&
  ! grep -qi '^"LogPixels"=dword:00000060' "$WINEPREFIX/user.reg"; then
  wine_session_renew 96
fi
