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

# The server stays up for the whole run. Wine's own services start with the first program and
# live as long as the server; starting them here, detached from the callers' output, keeps a
# test runner from waiting on them.
mkdir -p "$WINEPREFIX"
wineserver -p
[ -f "$WINEPREFIX/system.reg" ] || echo "Creating the Wine prefix $WINEPREFIX (once)"
wineboot -i </dev/null >/dev/null 2>&1
# Without a window manager on the display, a managed window waits for an answer from one each
# time it is shown, about two seconds a message box; the test display has none.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
