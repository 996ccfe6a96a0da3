# Sourced by the scripts that run Windows programs: one Xvfb display and one persistent
# wineserver for the whole run, and a Wine prefix that is created once and then reused.
# Stops both when the sourcing script exits.

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

wine_session_stop() {
  wineserver -k 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}

# Xvfb takes the first free display itself and writes its number, so that sessions started at
# the same moment (the two Wine lanes of scripts/test.sh) never reach for the same one.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap wine_session_stop EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
display="$(tr -dc 0-9 <"$display_file")"
rm -f "$display_file"
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"

wine_server_start
# The suite's session is at 96 DPI. A run cut short during a test of another DPI leaves that
# DPI in the prefix: a new session at 96 then, before any test.
if grep -qi '^"LogPixels"=dword:' "$WINEPREFIX/user.reg" 2>/dev/null &&
  ! grep -qi '^"LogPixels"=dword:00000060' "$WINEPREFIX/user.reg"; then
  wine_session_renew 96
fi
