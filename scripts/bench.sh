#!/usr/bin/env bash
# The benchmark: times the programs the build declares on their drop route against a window that
# renames each dropped path and does nothing else (1,000, 10,000 and 100,000 files in folders of
# 100), side by side in blocks, wall time and the program's own CPU time, each ratio with its
# bootstrap 95 % interval; a program that stamps a capture time over JPEGs, HEICs and MP4s made
# here (1,000 and 10,000) against a renamer that reads each file's first 64 KiB; how long their
# windows take to answer while a drop runs, the system calls they make per path (with what those
# would cost on an NTFS volume and a network share), their peak working set against the
# renamer's, across repeated drops too, their starts with a path against a program that
# renames one file and without one against a bare window, and the size and imports of each
# program. Runs under Wine in a prefix of its own (build/benchprefix), so that it never disturbs
# a test run; prints one report and keeps it in
# build/windows/bench/results.txt.
#
#   scripts/bench.sh
#   BENCH_SIZES="1000:15" BENCH_RUNS=10 scripts/bench.sh    # a shorter run (N:blocks)
#   BENCH_PARTS=starts scripts/bench.sh                       # some parts only: drops, photos,
#                                                             # calls, starts (comma-separated)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
# 15 blocks, which settle a ratio to a few per cent; at 100,000 paths a block takes about ten
# minutes under Wine, so three there.
sizes=${BENCH_SIZES:-1000:15 10000:15 100000:3}
# 80 starts of each program and of its yardstick: the goals ask for 40 pairs at least, and the pairs
# take turns at going first, which spreads each ratio more than one order would.
runs=${BENCH_RUNS:-80}

scripts/prereqs.sh
cmake --preset windows >/dev/null
cmake --build --preset windows --target bench >/dev/null
# The programs the build declares (the first column: the name; then the kind and the dates).
mapfile -t programs < <(cut -d' ' -f1 build/windows/programs/programs.txt)

# One benchmark at a time: a second run would remove the first one's files and stop its server.
mkdir -p build
exec 9>build/bench.lock
flock -n 9 || { echo "Waiting for the benchmark that is running already..."; flock 9; }

export WINEPREFIX="$repo/build/benchprefix"
source scripts/wine-session.sh

bench="$WINEPREFIX/drive_c/bench"
rm -rf "$bench"
mkdir -p "$bench/app" "$bench/tools" "$bench/files/cmd" "$bench/work"
for program in "${programs[@]}"; do cp "build/windows/bin/$program.exe" "$bench/app/"; done
cp build/windows/bench/bench_baseline.exe build/windows/bench/bench_read_baseline.exe \
  build/windows/bench/bench_one_rename.exe \
  build/windows/bench/bench_one_rename_ui.exe build/windows/bench/bench_driver.exe \
  build/windows/bench/bench_spin.exe "$bench/tools/"
printf '%s' 'yyyymmddhhnnss' >"$bench/app/hidukekeisiki"
# The programs that stamp a photo's capture time, by their dates (the third column).
capture_programs=$(awk '$3 == "capture"' build/windows/programs/programs.txt | wc -l)
case ",${BENCH_PARTS:-photos}," in *,photos,*) ;; *) capture_programs=0 ;; esac

# Every file gets the same modification time (in the session's zone, as Wine shows it), so that
# every stamp is known beforehand.
when="2003-03-14 16:42:08"
stamp=$(date -d "$when" +%Y%m%d%H%M%S)

# Made from Linux: creating 100,000 files through Wine would take longer than the benchmark.
# N files in files/SET, 100 to a folder, named fNNNNNN.EXT (txt by default), each holding BYTES
# (printf's escapes; empty by default) and, given SIZE, made that long by a hole after them (no
# disk taken), all with the one modification time. EXT "mix" makes the mixed set instead, of every
# ten files the bench driver's MixedExtension names: five small JPEGs, two of camera size, a HEIC
# and two MP4s, the movie header first in one and last after 20 MiB in the other.
make_files() {
  local top=$bench/files/$1 n=$2 ext=${3:-txt} bytes=${4:-} size=${5:-} sub d j i
  for ((d = 0; d < (n + 99) / 100; d++)); do
    printf -v sub '%s/d%04d' "$top" "$d"
    mkdir -p "$sub"
    for ((j = 0; j < 100 && d * 100 + j < n; j++)); do
      i=$((d * 100 + j))
      if [ "$ext" = mix ]; then
        case $((i % 10)) in
          5 | 6) cp --sparse=always "$bench/work/camera.jpg" "$sub/$(printf 'f%06d.jpg' "$i")" ;;
          7) cp "$fixtures/photo.heic" "$sub/$(printf 'f%06d.heic' "$i")" ;;
          8) cp "$bench/work/first.mp4" "$sub/$(printf 'f%06d.mp4' "$i")" ;;
          9) cp --sparse=always "$bench/work/last.mp4" "$sub/$(printf 'f%06d.mp4' "$i")" ;;
          *) printf "$bytes" >"$sub/$(printf 'f%06d.jpg' "$i")" ;;
        esac
        continue
      fi
      printf -v f '%s/f%06d.%s' "$sub" "$i" "$ext"
      printf "$bytes" >"$f"
    done
  done
  [ -z "$size" ] || find "$top" -type f -exec truncate -s "$size" {} +
  find "$top" -type f -exec touch -d "$when" {} +
}

# The photos of the capture-time programs: one small JPEG, written here byte by byte, whose Exif
# DateTimeOriginal is $taken (a time apart from the modification time, so that a stamp shows
# which one a program took): SOI, an APP1 segment with a little-endian TIFF (IFD0 holding only
# the pointer to the Exif IFD, which holds only DateTimeOriginal), a scan of 300 bytes, EOI.
taken="2001:07:21 09:15:30"
taken_stamp=$(echo "$taken" | tr -d ': ')
photo='\xff\xd8\xff\xe1\x00\x48Exif\x00\x00'
photo+='II\x2a\x00\x08\x00\x00\x00'
photo+='\x01\x00\x69\x87\x04\x00\x01\x00\x00\x00\x1a\x00\x00\x00\x00\x00\x00\x00'
photo+='\x01\x00\x03\x90\x02\x00\x14\x00\x00\x00\x2c\x00\x00\x00\x00\x00\x00\x00'
photo+="$taken"'\x00'
photo+='\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00'
for ((i = 0; i < 300; i++)); do photo+='\x55'; done
photo+='\xff\xd9'

# The mixed set's other files, from the end-to-end tests' fixtures (made by Debian's own
# writers): a camera-size JPEG (the small one before a hole of 4 MiB), the HEIC as it is, and the
# MP4 (ftyp 28, free 8, mdat 28, moov 833 bytes) with its movie header first, and last after an
# mdat of 20 MiB (a hole); each kept as the reader meets it, chunk offsets aside. The JPEGs' time
# is the first of the stamps a capture-time program may write; the HEIC's and the MP4's (UTC, in
# the session's zone) follow.
fixtures=tests/e2e/fixtures
printf "$photo" >"$bench/work/camera.jpg"
truncate -s 4M "$bench/work/camera.jpg"
{ head -c 36 "$fixtures/clip.mp4"; tail -c 833 "$fixtures/clip.mp4"; head -c 64 "$fixtures/clip.mp4" | tail -c 28; } >"$bench/work/first.mp4"
mdat=$((20 * 1024 * 1024))
{
  head -c 36 "$fixtures/clip.mp4"
  printf "\\x$(printf '%02x' $((mdat >> 24 & 255)))\\x$(printf '%02x' $((mdat >> 16 & 255)))"
  printf "\\x$(printf '%02x' $((mdat >> 8 & 255)))\\x$(printf '%02x' $((mdat & 255)))mdat"
} >"$bench/work/last.mp4"
truncate -s $((36 + mdat)) "$bench/work/last.mp4"
tail -c 833 "$fixtures/clip.mp4" >>"$bench/work/last.mp4"
taken_stamps="$taken_stamp,20200229235958,$(date -d '2021-05-06T07:08:09Z' +%Y%m%d%H%M%S)"

for size in $sizes; do
  n=${size%%:*}
  make_files "$(printf 'n%06d' "$n")" "$n"
  # 100,000 photos would add an hour under Wine: the capture rows take 1,000 and 10,000.
  if [ "$capture_programs" -gt 0 ] && [ "$n" -le 10000 ]; then
    make_files "$(printf 'p%06d' "$n")" "$n" jpg "$photo"
    make_files "$(printf 'c%06d' "$n")" "$n" jpg "$photo" 4M
    make_files "$(printf 'm%06d' "$n")" "$n" mix "$photo"
  fi
done
make_files calls 500  # the driver's traced drops: 100, 100 and 300 paths
[ "$capture_programs" -eq 0 ] || make_files pcalls 500 jpg "$photo"
: >"$bench/files/cmd/report.txt"
printf "$photo" >"$bench/files/cmd/photo.jpg"
touch -d "$when" "$bench/files/cmd/report.txt" "$bench/files/cmd/photo.jpg"

results=build/windows/bench/results.txt
{
  echo "Benchmark of $(git describe --always --dirty 2>/dev/null || echo 'this tree')"
  echo "Wine: $(wine --version 2>/dev/null)"
  echo "Machine: $(nproc) cores, $(uname -sr)"
  echo "Sizes (N:blocks): $sizes; command-line starts: $runs"
  echo
  status=0
  # Wine writes the calls it traces in the programs to the driver's standard error, which the
  # driver reads back from work/trace.log; anything else written there is shown after it.
  trace="$bench/work/trace.log"
  wine 'C:\bench\tools\bench_driver.exe' 'C:\bench' "$stamp" "$taken_stamps" "$runs" $sizes 2>"$trace" ||
    status=$?
  grep -avE '^[0-9a-f]{4,}:[0-9a-f]{4,}:' "$trace" || true
  if [ "$status" -ne 0 ]; then
    echo "BENCHMARK FAILED: the bench driver ended with exit code $status"
    exit 1
  fi

  echo
  echo "Programs (build/windows/bin): size, the DLLs of the import table (x86_64-w64-mingw32-objdump -p)"
  echo "and the other DLL names the file holds (delay-loaded, or loaded by name when needed)"
  echo
  allowed=' KERNEL32.DLL USER32.DLL GDI32.DLL SHELL32.DLL COMCTL32.DLL OLE32.DLL MSVCRT.DLL ADVAPI32.DLL '
  imports_met=met
  size_met=met
  oversized=""
  for program in "${programs[@]}"; do
    exe=build/windows/bin/$program.exe
    bytes=$(stat -c %s "$exe")
    imported=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')
    named=$(strings -a "$exe" | grep -ioE '^[a-z0-9_.-]+\.dll$' | sort -fu |
      grep -vixF -f <(echo "$imported") || true)
    foreign=""
    for dll in $imported $named; do
      case "$allowed" in *" ${dll^^} "*) ;; *) foreign="$foreign $dll" ;; esac
    done
    [ -n "$imported" ] && [ -z "$foreign" ] || imports_met=MISSED
    [ "$bytes" -lt $((256 * 1024)) ] || { size_met=MISSED; oversized="$oversized $program"; }
    printf '  %-12s %8d bytes (%6.1f KiB)  imports: %s\n' "$program.exe" "$bytes" \
      "$(awk "BEGIN {print $bytes / 1024}")" "$(echo $imported)"
    printf '  %-12s %31s  when needed: %s%s\n' "" "" "$(echo $named)" \
      "${foreign:+  not Windows DLLs:$foreign}"
  done
  echo
  printf 'GOAL %-6s each program under 256 KiB%s\n' "$size_met" "${oversized:+ (over:$oversized)}"
  printf "GOAL %-6s each program imports only Windows' own DLLs\n" "$imports_met"
  echo
  echo "The run took $((SECONDS / 60)) min $((SECONDS % 60)) s."
} 2>&1 | tee "$results"

rm -rf "$bench"
echo
echo "Kept in $results"
! grep -q '^GOAL.*MISSED' "$results" || echo "Some goals were missed (see GOAL lines above)."
