#!/usr/bin/env bash
# Runs a Windows test program under the suite's Wine: its prefix, display and server, which
# scripts/wine-session.sh sets up.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exec "${wine_exec[@]}" wine "$@"
