#!/usr/bin/env bash
# Runs a Windows test program under the suite's Wine: its prefix, display and server, which
# scripts/wine-session.sh sets up.
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LANG="${LANG_WINE:-ja_JP.UTF-8}"
exec wine "$@"
