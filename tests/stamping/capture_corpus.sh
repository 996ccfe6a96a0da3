#!/usr/bin/env bash
# Makes photos and videos with Debian's own writers (ExifTool, ImageMagick, heif-enc, cwebp,
# cjxl, ffmpeg) in the folder given, then compares the capture time the reader finds in each with
# ExifTool's reading of it (tests/stamping/capture_compare.pl). A missing tool fails the check:
# scripts/prereqs.sh installs them.
#   capture_corpus.sh PROBE FOLDER
set -euo pipefail
probe="$1"
dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"

missing=()
for tool in exiftool ffmpeg heif-enc cwebp cjxl /usr/bin/convert; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]} (scripts/prereqs.sh installs them)" >&2
  exit 1
fi

rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
et() { exiftool -q -q -overwrite_original "$@"; }
video() { ffmpeg -nostdin -loglevel error -f lavfi -i color=c=gray:s=32x32:d=0.2 -pix_fmt yuv420p "$@"; }

# The pictures the others are made from: ImageMagick writes no Exif, and into a PNG only its own
# tIME and date:create/modify, none of which is a capture time.
/usr/bin/convert -size 32x32 gradient:red-blue nodate.jpg
/usr/bin/convert -size 32x32 gradient:red-blue converted.png

# Photos: the date as written, whatever zone is given with it, in either byte order.
cp nodate.jpg photo_ii.jpg
et -ExifByteOrder=II '-DateTimeOriginal=2003:03:14 16:42:08' -OffsetTimeOriginal=+09:00 photo_ii.jpg
cp nodate.jpg photo_mm.jpg
et -ExifByteOrder=MM '-DateTimeOriginal=2011:11:11 11:11:11' -OffsetTimeOriginal=-05:00 \
  '-CreateDate=2011:11:12 00:00:00' photo_mm.jpg
# Values that do not count, and the digitized date behind them.
cp nodate.jpg zero.jpg
et -m '-DateTimeOriginal#=0000:00:00 00:00:00' '-CreateDate=2012:12:12 12:12:12' zero.jpg
cp nodate.jpg zero_only.jpg
et -m '-DateTimeOriginal#=0000:00:00 00:00:00' zero_only.jpg
cp nodate.jpg blank.jpg
et -m '-DateTimeOriginal#=    :  :     :  :  ' blank.jpg
cp nodate.jpg future.jpg
et '-DateTimeOriginal=2099:01:01 00:00:00' '-CreateDate=2004:02:29 23:59:59' future.jpg
/usr/bin/convert nodate.jpg photo.tif
et -ExifByteOrder=MM '-DateTimeOriginal=2008:08:08 08:08:08' photo.tif

heif-enc -q 50 photo_ii.jpg -o photo.heic >/dev/null
heif-enc -A -q 50 photo_mm.jpg -o photo.avif >/dev/null
cwebp -quiet -metadata exif photo_mm.jpg -o photo.webp
cp converted.png photo.png
et '-DateTimeOriginal=2003:03:14 16:42:08' photo.png
cp converted.png text.png
et '-PNG:CreationTime=2005:05:05 05:05:05' text.png

# XMP alone, as editors write it: the original's date, else the date created, else the create
# date; a date without a time does not count.
cp nodate.jpg xmp_only.jpg
et '-XMP-exif:DateTimeOriginal=2006:06:06 06:06:06+09:00' '-XMP-xmp:CreateDate=2007:07:07 07:07:07' xmp_only.jpg
cp nodate.jpg xmp_created.jpg
et '-XMP-photoshop:DateCreated=2008:08:08 08:08:08' '-XMP-xmp:CreateDate=2009:09:09 09:09:09' xmp_created.jpg
cp nodate.jpg xmp_date_alone.jpg
et '-XMP-photoshop:DateCreated=2008:08:08' '-XMP-xmp:CreateDate=2009:09:09 09:09:09Z' xmp_date_alone.jpg
cp converted.png xmp.png
et '-XMP-xmp:CreateDate=2010:10:10 10:10:10-05:00' xmp.png
cwebp -quiet nodate.jpg -o xmp.webp
et '-XMP-exif:DateTimeOriginal=2012:02:02 02:02:02' xmp.webp
cp photo.tif xmp.tif
et -EXIF:all= '-XMP-xmp:CreateDate=2013:03:03 03:03:03' xmp.tif
exiftool -o xmp.xmp '-XMP-exif:DateTimeOriginal=2014:04:04 04:04:04' nodate.jpg >/dev/null

# Videos: mvhd in UTC, with moov after mdat and before it; none at all; QuickTime's creation
# date with a zone (its wall clock) and in UTC.
video -metadata creation_time=2019-07-04T12:00:00Z video.mp4
video -metadata creation_time=2019-01-15T23:30:00Z -movflags +faststart faststart.mp4
video nodate.mp4
video -metadata creation_time=2020-02-02T20:20:20Z -movflags +frag_keyframe+empty_moov fragmented.mp4
video -metadata creation_time=2019-07-04T12:00:00Z keys.mov
et '-Keys:CreationDate=2003:03:14 16:42:08+09:00' keys.mov
video keys_utc.mov
et '-Keys:CreationDate=2018:12:31 23:30:00Z' keys_utc.mov

# JPEG XL: an Exif box ExifTool writes into cjxl's file; cjxl's own copy of a JPEG's Exif is a
# Brotli-compressed box, which neither reads (ExifTool only with a Brotli module Debian lacks).
cjxl --quiet converted.png photo.jxl 2>/dev/null
et -m -ExifByteOrder=MM '-DateTimeOriginal=2015:05:15 15:15:15' photo.jxl
cjxl --quiet photo_ii.jpg brob.jxl 2>/dev/null

# AVI: ffmpeg writes a date as the INFO list's ICRD (from -metadata date; creation_time it does
# not write to AVI at all); IDIT, which cameras write and no Debian tool does, in the forms
# cameras use, hand-built and read by ExifTool.
video -metadata date=2019-07-04T12:00:00Z icrd_utc.avi
video -metadata 'date=2006-10-26 16:46:04' icrd.avi
video -metadata date=2006-10-26 icrd_date_alone.avi
video -metadata creation_time=2019-07-04T12:00:00Z creation_time.avi
perl "$here/capture_compare.pl" --idit-avi 'THU OCT 26 16:46:04 2006' idit.avi
perl "$here/capture_compare.pl" --idit-avi '2005:08:03 18:59:18' idit_exif.avi
perl "$here/capture_compare.pl" --idit-avi '2002-12-16  15:35:01' idit_blanks.avi
perl "$here/capture_compare.pl" --idit-avi '2005/11/28/ 09:19' idit_no_seconds.avi

# AVCHD: ffmpeg's H.264 transport streams (188-byte packets, and 192 in m2ts mode) with the MDPM
# user data a camcorder writes, put into the SEI in place of x264's own (2008-12-31 23:16:24,
# zone +09:00, BCD); and one with x264's SEI alone.
mdpm="17ee8c60f84d11d98cd60800200c9a66+MDPM"$'\x02\x18\x12\x20\x08\x12\x19\x31\x23\x16\x24'
avc() { video -c:v libx264 -bsf:v "filter_units=remove_types=6,h264_metadata=sei_user_data=$mdpm" "$@"; }
avc mdpm.mts
avc -mpegts_m2ts_mode 1 mdpm.m2ts
video -c:v libx264 nodate.mts

# CRW: no Debian tool writes one; a hand-built file ExifTool reads (2003-11-10 17:39:26).
perl "$here/capture_compare.pl" --crw 1068485966 photo.crw

# An Exif item kept in the HEIF's idat box, which ExifTool does not read: checked against the
# value written into it.
exiftool -b -EXIF photo_mm.jpg >photo_mm.exif
perl "$here/capture_compare.pl" --idat-heif photo_mm.exif idat.heic

files=(*.jpg *.tif *.heic *.avif *.webp *.png *.jxl *.mp4 *.mov *.avi *.mts *.m2ts *.crw *.xmp)
"$probe" "${files[@]}" >reader.txt
# ExifTool reads a camera's time without seconds as at :00; the reader counts no such time.
perl "$here/capture_compare.pl" reader.txt "idat.heic=wall 2011:11:11 11:11:11" \
  "idit_no_seconds.avi=none"
