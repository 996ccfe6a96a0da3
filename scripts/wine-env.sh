# Sourced by scripts/wine-session.sh and scripts/wine-run.sh: the suite's Wine environment. Each
# value may be set beforehand; LANG_WINE sets the locale the programs run in.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine renders the programs' Japanese only under a Japanese locale. A shell that started before
# scripts/prereqs.sh made it (on a machine's first run) cannot take it itself, since the C library
# keeps the locales it found at the shell's start, and bash would warn; the programs it starts
# take it all the same. So the warning is kept back when a new process takes the locale.
wine_locale="${LANG_WINE:-ja_JP.UTF-8}"
if [ -z "$(LC_ALL="$wine_locale" locale 2>&1 >/dev/null)" ]; then
  export LANG="$wine_locale" LC_ALL="$wine_locale" 2>/dev/null
else
  export LANG="$wine_locale" LC_ALL="$wine_locale"
fi
# A zone with daylight saving, so that the tests see summer and winter times apart.
export TZ="${TZ:-Europe/Berlin}"

# The Wine the programs run under: the host's, or Wine 10 in the Debian 13 environment that
# scripts/wine10.sh enters (it sets WINE_ROOT), where each of Wine's commands runs inside.
wine_exec=()
if [ -n "${WINE_ROOT:-}" ]; then
  wine_exec=("$repo_root/scripts/wine10.sh" --exec)
  wine() { "${wine_exec[@]}" wine "$@"; }
  wineserver() { "${wine_exec[@]}" wineserver "$@"; }
  wineboot() { "${wine_exec[@]}" wineboot "$@"; }
fi

# Starts the session's wineserver, which stays up until it is stopped. Wine's own services start
# with the first program and live as long as the server; starting them here, and the server,
# detached from the callers' output keeps a test runner from waiting on them.
wine_server_start() {
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  [ -f "$WINEPREFIX/system.reg" ] || echo "Creating the Wine prefix $WINEPREFIX (once)"
  wineboot -i </dev/null >/dev/null 2>&1
  # Without a window manager on the display, a managed window waits for an answer from one each
  # time it is shown, about two seconds a message box; the test display has none.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
}

# Ends the session (its server, desktop and programs) and starts a new one at the logical DPI $1.
# Programs take the DPI their session started at, as on Windows, where a new one takes effect at
# the next logon.
wine_session_renew() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    </dev/null >/dev/null 2>&1
  wineserver -k
  wineserver -w
  wine_server_start
}
