#!/usr/bin/env bash
# The main job, headless: makes a few sample files with known modification times, stamps them
# through its command line under Wine with the first stamping program the build declares (the
# one that stamps with the modification time), lists the new names, removes the stamps with the
# first removing program and shows that the names are back as they were.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh
cmake --preset windows >/dev/null
# The programs the build declares, one a line with its kind and its dates.
programs=build/windows/programs/programs.txt
stamper=$(awk '$2 == "stamping" && $3 == "modified" {print $1; exit}' "$programs")
remover=$(awk '$2 == "removal" {print $1; exit}' "$programs")
cmake --build --preset windows --target "$stamper" "$remover" >/dev/null
source scripts/wine-session.sh

demo="$WINEPREFIX/drive_c/demo"
rm -rf "$demo"
mkdir -p "$demo/app" "$demo/files"
cp "build/windows/bin/$stamper.exe" "build/windows/bin/$remover.exe" "$demo/app/"
printf '%s' 'yyyy／mm／dd_hh：nn：ss' >"$demo/app/hidukekeisiki"

cd "$demo/files"
echo "report" >report.txt
echo "notes" >"notes 2004.txt"
echo "archive" >archive.tar.gz
echo "readme" >README
echo "日本語" >日本語のメモ.txt
mkdir photos.2003
touch -d "2003-03-14 16:42:08" report.txt
touch -d "2004-07-01 09:05:07" "notes 2004.txt"
touch -d "2010-12-31 23:59:59" archive.tar.gz README 日本語のメモ.txt
touch -d "2003-08-15 12:00:00" photos.2003
before=$(ls -1)

echo "Settings file: $(cat "$demo/app/hidukekeisiki")"
echo
echo "Files (modification times in $TZ):"
ls -l --time-style='+%Y-%m-%d %H:%M:%S' | tail -n +2 | awk '{print "  " $6 " " $7 "  " substr($0, index($0,$8))}'

# Runs a program of the demonstration with every name given, as Windows paths.
run() {
  local program=$1 names=$2 args=() name
  while IFS= read -r name; do args+=("C:\\demo\\files\\$name"); done <<<"$names"
  set +e
  wine "C:\\demo\\app\\$program" "${args[@]}"
  status=$?
  set -e
}

run "$stamper.exe" "$before"
echo
echo "$stamper ended with exit code $status. Stamped names:"
ls -1 | sed 's/^/  /'
stamped=$(ls -1)

run "$remover.exe" "$stamped"
echo
echo "$remover ended with exit code $status. Names after removing the stamps:"
ls -1 | sed 's/^/  /'
echo
if [ "$(ls -1)" = "$before" ]; then
  echo "Every name is back as it was."
else
  echo "The names differ from the originals." >&2
  exit 1
fi
