#!/usr/bin/env bash
# Remakes the guides' screenshots under Wine: Dovrel's window after a drop (its result line) and
# the report of a drop whose new names were taken, as docs/images/*.png. The build's screens.exe
# stages each window; this takes it with ImageMagick's `import` from the session's display.
#   docs/screenshots.sh              the guides' pictures, at 96 DPI, into docs/images
#   docs/screenshots.sh DPI FOLDER   every window at DPI, into FOLDER (to look at a layout)
set -euo pipefail
cd "$(dirname "$0")/.."
dpi="${1:-96}"
out="$(realpath -m "${2:-docs/images}")"
cmake --preset windows >/dev/null
cmake --build --preset windows --target screens -- -j6 >/dev/null
source scripts/wine-session.sh
[ "$dpi" = 96 ] || wine_session_renew "$dpi"
mkdir -p "$out"
handoff="$(mktemp -d)"
trap 'rm -rf "$handoff"; wine_session_stop' EXIT
"${wine_exec[@]}" wine build/windows/tests/screens.exe "Z:${handoff//\//\\}" &
helper=$!
shots=(main report failed settings)
for shot in "${shots[@]}"; do
  until [ -s "$handoff/$shot.id" ]; do
    kill -0 "$helper" 2>/dev/null || { wait "$helper"; echo "screens.exe ended before $shot: $?" >&2; exit 1; }
    sleep 0.1
  done
  import -window "$(cat "$handoff/$shot.id")" "$handoff/$shot.png"
  touch "$handoff/$shot.done"
done
wait "$helper" || { echo "screens.exe failed: $?" >&2; exit 1; }
if [ "$#" -eq 0 ]; then
  # The guides show the window after a drop and the report.
  cp "$handoff/main.png" "$out/main-window.png"
  cp "$handoff/report.png" "$out/report.png"
else
  for shot in "${shots[@]}"; do cp "$handoff/$shot.png" "$out/$shot-$dpi.png"; done
fi
[ "$dpi" = 96 ] || wine_session_renew 96
echo "screenshots in $out"
