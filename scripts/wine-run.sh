#!/usr/bin/env bash
# Runs a Windows test program under the suite's Wine: its prefix, display and server, which
# scripts/wine-session.sh sets up.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
# WINE_SESSION_DPI: the program runs in a session of its own started at that DPI, and the suite's
# session at 96 DPI comes back after it.
if [ -n "${WINE_SESSION_DPI:-}" ]; then
  wine_session_renew "$WINE_SESSION_DPI"
  status=0
  "${wine_exec[@]}" wine "$@" || status=$?
  wine_session_renew 96
  exit "$status"
fi
exec "${wine_exec[@]}" wine "$@"
