# Sourced by scripts/wine-session.sh and scripts/wine-run.sh: the suite's Wine environment. Each
# value may be set beforehand; LANG_WINE sets the locale the programs run in.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine renders the programs' Japanese only under a Japanese locale.
export LANG="${LANG_WINE:-ja_JP.UTF-8}" LC_ALL="${LANG_WINE:-ja_JP.UTF-8}"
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
