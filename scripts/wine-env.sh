# Sourced by scripts/wine-session.sh and scripts/wine-run.sh: the suite's Wine environment. Each
# value may be set beforehand; LANG_WINE sets the locale the programs run in.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$repo_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Wine renders the programs' Japanese only under a Japanese locale.
export LANG="${LANG_WINE:-ja_JP.UTF-8}" LC_ALL="${LANG_WINE:-ja_JP.UTF-8}"
# A zone with daylight saving, so that the tests see summer and winter times apart.
export TZ="${TZ:-Europe/Berlin}"
