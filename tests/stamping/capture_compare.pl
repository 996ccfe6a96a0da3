#!/usr/bin/perl
# Compares the capture time the reader found in each file (capture_probe's lines, "file<TAB>
# answer") with ExifTool's reading of the same file under the reader's rules: the Exif
# DateTimeOriginal, else DateTimeDigitized (the Exif IFD's before IFD0's), else XMP's
# DateTimeOriginal, DateCreated and CreateDate, else a PNG's Creation Time, as written (in UTC
# when it ends in Z); a video's QuickTime creation date as its wall clock (in UTC when it ends in
# Z), else mvhd's time read in UTC (ExifTool's QuickTimeUTC) and shown in local time. A value
# counts only in the form dddd[:-]dd[:-]dd[ T]dd:dd:dd with each field in range, from 1800 to
# tomorrow by this machine's clock. Files given as FILE=ANSWER are checked against the value
# written into them instead, where ExifTool cannot answer.
#   capture_compare.pl READER_LINES [FILE=ANSWER ...]
#   capture_compare.pl --idat-heif EXIF OUT   writes a HEIF whose Exif item (EXIF: a TIFF
#                                            structure) is kept in its idat box
#   capture_compare.pl --crw SECONDS OUT      writes a CRW (no Debian tool writes one) whose
#                                            time stamp holds SECONDS of the camera's clock
#   capture_compare.pl --idit-avi TEXT OUT    writes an AVI whose header list holds an IDIT of TEXT
#                                            (ffmpeg writes none)
use strict;
use warnings;
use Image::ExifTool;
use POSIX qw(strftime);
use Time::Local qw(timegm timelocal);

sub Box { my ($type, $payload) = @_; return pack('N', 8 + length $payload) . $type . $payload; }
sub FullBox { my ($type, $version, $payload) = @_; return Box($type, pack('Cx3', $version) . $payload); }

if (@ARGV && $ARGV[0] eq '--idat-heif') {
  my (undef, $exifFile, $out) = @ARGV;
  open my $in, '<:raw', $exifFile or die "$exifFile: $!";
  my $tiff = do { local $/; <$in> };
  close $in;
  my $item = pack('N', 0) . $tiff;  # no header before the TIFF structure
  my $infe = sub { FullBox('infe', 2, pack('nn', $_[0], 0) . $_[1] . "\0") };
  # iloc version 1, 4-byte offsets, lengths and base offset: item 2 by construction method 1.
  my $iloc = FullBox('iloc', 1, pack('CCn', 0x44, 0x40, 1) . pack('nnnNnNN', 2, 1, 0, 0, 1, 0, length $item));
  my $meta = FullBox('meta', 0,
                     FullBox('hdlr', 0, pack('N', 0) . 'pict' . ("\0" x 13)) . FullBox('pitm', 0, pack('n', 1)) .
                       FullBox('iinf', 0, pack('n', 2) . $infe->(1, 'hvc1') . $infe->(2, 'Exif')) . $iloc .
                       Box('idat', $item));
  open my $o, '>:raw', $out or die "$out: $!";
  print $o Box('ftyp', 'heic' . pack('N', 0) . 'mif1heic') . $meta . Box('mdat', '');
  close $o;
  exit 0;
}

# A CRW heap, little-endian: the records' data, the table (count, then tag, length and offset
# from the heap's start), and the table's offset.
sub CiffHeap {
  my ($data, $table) = ('', '');
  while (my ($tag, $bytes) = splice @_, 0, 2) {
    $table .= pack('vVV', $tag, length $bytes, length $data);
    $data .= $bytes;
  }
  return $data . pack('v', length($table) / 10) . $table . pack('V', length $data);
}
if (@ARGV && $ARGV[0] eq '--crw') {
  my (undef, $seconds, $out) = @ARGV;
  # The raw data first, then the image properties holding the Exif heap with the time stamp
  # (the clock, the zone's seconds, flags), as cameras lay it out.
  my $exif = CiffHeap(0x180e, pack('VVV', $seconds, 9 * 3600, 0x80000000));
  my $props = CiffHeap(0x300b, $exif);
  my $root = CiffHeap(0x2005, "\x11" x 512, 0x300a, $props);
  open my $o, '>:raw', $out or die "$out: $!";
  print $o 'II' . pack('V', 26) . 'HEAPCCDR' . pack('V', 0x00010002) . ("\0" x 8) . $root;
  close $o;
  exit 0;
}
sub RiffChunk { my ($id, $data) = @_; return $id . pack('V', length $data) . $data . (length($data) % 2 ? "\0" : ''); }
if (@ARGV && $ARGV[0] eq '--idit-avi') {
  my (undef, $text, $out) = @ARGV;
  my $hdrl = RiffChunk('LIST', 'hdrl' . RiffChunk('avih', "\0" x 56) . RiffChunk('IDIT', "$text\0"));
  my $chunks = $hdrl . RiffChunk('LIST', 'movi' . RiffChunk('00dc', "\x22" x 100)) . RiffChunk('idx1', "\0" x 16);
  open my $o, '>:raw', $out or die "$out: $!";
  print $o 'RIFF' . pack('V', 4 + length $chunks) . 'AVI ' . $chunks;
  close $o;
  exit 0;
}

my ($readerLines, @written) = @ARGV;
my %written = map { split /=/, $_, 2 } @written;
my $tomorrow = time + 86400;
my $latestWall = strftime('%Y:%m:%d %H:%M:%S', localtime $tomorrow);

# The value as YYYY:MM:DD HH:MM:SS and its fields when it counts, else nothing.
sub Counts {
  my ($text) = @_;
  $text =~ s/\0.*//s if defined $text;  # a text ends at its first NUL, as the reader takes it
  return unless defined $text && $text =~ /^(\d{4})[:-](\d\d)[:-](\d\d)[ T](\d\d):(\d\d):(\d\d)(.*)$/s;
  my @f = ($1, $2, $3, $4, $5, $6);
  my $rest = $7;
  return if $rest ne '' && $rest !~ /^[.+\-Z ]/;
  my $leap = ($f[0] % 4 == 0 && $f[0] % 100 != 0) || $f[0] % 400 == 0;
  my @days = (31, $leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31);
  return if $f[0] < 1800 || $f[1] < 1 || $f[1] > 12 || $f[2] < 1 || $f[2] > $days[$f[1] - 1];
  return if $f[3] > 23 || $f[4] > 59 || $f[5] > 59;
  return (sprintf('%04d:%02d:%02d %02d:%02d:%02d', @f), $rest, @f);
}

# ExifTool's values of the file by group and name, read as they are ("0:") and with QuickTime
# times in UTC ("1:").
sub ExifToolValues {
  my ($file) = @_;
  my %v;
  for my $utc (0, 1) {
    my $et = Image::ExifTool->new;
    $et->Options(QuickTimeUTC => $utc, Duplicates => 1);
    my $info = $et->ImageInfo($file, qw(DateTimeOriginal CreateDate DateCreated CreationTime CreationDate));
    for my $key (sort keys %$info) {
      my $name = "$utc:" . $et->GetGroup($key, 1) . ':' . Image::ExifTool::GetTagName($key);
      $v{$name} //= $info->{$key};
    }
  }
  return %v;
}

# The answer the rules give from ExifTool's reading, and the value it came from.
sub Expected {
  my %v = ExifToolValues($_[0]);
  # XMP's dates below Exif's; a value ending in Z is UTC, shown in local time.
  for my $tag (qw(ExifIFD:DateTimeOriginal IFD0:DateTimeOriginal ExifIFD:CreateDate IFD0:CreateDate
                  XMP-exif:DateTimeOriginal XMP-photoshop:DateCreated XMP-xmp:CreateDate PNG:CreationTime
                  CanonRaw:DateTimeOriginal RIFF:DateTimeOriginal RIFF:DateCreated H264:DateTimeOriginal)) {
    my ($wall, $rest, @f) = Counts($v{"0:$tag"});
    next unless defined $wall;
    if ($rest =~ /Z$/) {
      my $t = timegm($f[5], $f[4], $f[3], $f[2], $f[1] - 1, $f[0]);
      return ('utc ' . strftime('%Y:%m:%d %H:%M:%S', localtime $t), "$tag $v{qq(0:$tag)}") if $t <= $tomorrow;
      next;
    }
    return ("wall $wall", "$tag $v{qq(0:$tag)}") if $wall le $latestWall;
  }
  my $keys = $v{'0:Keys:CreationDate'};
  if (my ($wall, $rest, @f) = Counts($keys)) {
    if ($rest =~ /Z$/) {
      my $t = timegm($f[5], $f[4], $f[3], $f[2], $f[1] - 1, $f[0]);
      return ('utc ' . strftime('%Y:%m:%d %H:%M:%S', localtime $t), "Keys:CreationDate $keys") if $t <= $tomorrow;
    } elsif ($wall le $latestWall) {
      return ("wall $wall", "Keys:CreationDate $keys");
    }
  }
  # mvhd 0 is unset: ExifTool shows it as zeros, or as 1904 when it reads it in UTC.
  my ($raw, $inUtc) = ($v{'0:QuickTime:CreateDate'}, $v{'1:QuickTime:CreateDate'});
  if (defined $raw && $raw ne '0000:00:00 00:00:00') {
    if (my ($local, $rest, @f) = Counts($inUtc)) {
      my $t = timelocal($f[5], $f[4], $f[3], $f[2], $f[1] - 1, $f[0]);
      return ("utc $local", "QuickTime:CreateDate $inUtc (QuickTimeUTC)") if $t <= $tomorrow;
    }
  }
  my @seen = map { s/^0://r . " $v{$_}" } grep { /^0:/ } sort keys %v;
  return ('none', @seen ? 'none counts of ' . join(', ', @seen) : 'no date');
}

my ($passed, $failed) = (0, 0);
open my $lines, '<', $readerLines or die "$readerLines: $!";
while (my $line = <$lines>) {
  chomp $line;
  my ($file, $answer) = split /\t/, $line, 2;
  my ($expected, $from) = Expected($file);
  $from =~ s/\0/\\0/g;
  if (exists $written{$file}) {
    $from = "the value written; ExifTool: $expected ($from)";
    $expected = $written{$file};
  }
  if ($answer eq $expected) {
    ++$passed;
    printf "ok    %-15s %-26s from %s\n", $file, $answer, $from;
  } else {
    ++$failed;
    printf "FAIL  %-15s reader: %s, expected: %s from %s\n", $file, $answer, $expected, $from;
  }
}
print "corpus: $passed passed, $failed failed\n";
exit($failed == 0 && $passed > 0 ? 0 : 1);
