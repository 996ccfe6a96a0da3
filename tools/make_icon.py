#!/usr/bin/env python3
"""Generate the icon the programs share, and the ones of their own colour.

The artwork is a white square with a black outline and a solid red disc
in the middle. The file carries an image drawn at each size Windows asks for,
so that no place the shell draws an icon, at any DPI, gets a rescaled one:

  16x16, 32x32  4-bit, 16-colour VGA palette, with AND mask, for a display
                of 16 colours.
  16, 20, 24, 32, 40, 48, 64, 256
                32-bit colour with alpha and an antialiased disc edge: the
                small icon at 100, 125, 150 and 200 %, the large one at 100,
                125 and 150 % (48 also the list views' size), 64 the large
                one at 200 %, 256 the large icon views. Up to 32 they are
                BGRA bitmaps; from 40 up PNG-compressed RGBA, which Windows
                reads from Vista on, so that the icon stays small in the exe.

Only the standard library is used so the icon can be rebuilt on any machine
with a Python 3 interpreter. The output is byte-for-byte deterministic.

A program may have a disc of another colour of the palette, so that its icon
tells it apart from the others': --disc=blue gives the blue disc.

Usage: make_icon.py [--disc=COLOUR] [OUTPUT]   (default: red, src/win/res/app.ico)
"""

import os
import struct
import sys
import zlib

# Standard 16-colour VGA palette in the order Windows uses for 4-bit images.
VGA_PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 maroon
    (0x00, 0x80, 0x00),  # 2 green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
BLACK_INDEX = 0
RED_INDEX = 9
WHITE_INDEX = 15

# The disc's colours by name, as --disc takes them.
DISC_INDICES = {"red": RED_INDEX, "blue": 12, "green": 2, "teal": 6, "purple": 5}
disc_index = RED_INDEX

BLACK = VGA_PALETTE[BLACK_INDEX]
WHITE = VGA_PALETTE[WHITE_INDEX]

# The disc spans 60% of the side.
DISC_DIAMETER_RATIO = 0.6

# Subsamples per axis used to estimate disc coverage for antialiased sizes.
SUPERSAMPLE = 8


def border_width(size):
    """Outline thickness in whole pixels, so that every side is as thick as
    the others: one pixel up to 48x48, two at 64x64, eight at 256x256, so
    the outline keeps the same visual weight at every size."""
    return max(1, size // 32)


def disc_radius(size, whole_pixels):
    radius = size * DISC_DIAMETER_RATIO / 2.0
    if whole_pixels:
        # Palette images have no antialiasing. A radius that is a whole
        # number of pixels gives a symmetric staircase; a fractional one
        # (9.6 at 32x32) leaves single-pixel nubs at the four extremes.
        radius = float(round(radius))
    return radius


def disc_coverage(size, radius, x, y):
    """Fraction of pixel (x, y) covered by the centred disc, estimated on a
    SUPERSAMPLE x SUPERSAMPLE grid."""
    centre = size / 2.0
    r2 = radius * radius
    inside = 0
    for sy in range(SUPERSAMPLE):
        py = y + (sy + 0.5) / SUPERSAMPLE - centre
        for sx in range(SUPERSAMPLE):
            px = x + (sx + 0.5) / SUPERSAMPLE - centre
            if px * px + py * py <= r2:
                inside += 1
    return inside / float(SUPERSAMPLE * SUPERSAMPLE)


def on_border(size, x, y):
    b = border_width(size)
    return x < b or y < b or x >= size - b or y >= size - b


def indexed_pixels(size):
    """Rows top to bottom of palette indices."""
    radius = disc_radius(size, whole_pixels=True)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if on_border(size, x, y):
                row.append(BLACK_INDEX)
            elif disc_coverage(size, radius, x, y) >= 0.5:
                row.append(disc_index)
            else:
                row.append(WHITE_INDEX)
        rows.append(row)
    return rows


def rgba_pixels(size):
    """Rows top to bottom of (r, g, b, a) with an antialiased disc edge."""
    radius = disc_radius(size, whole_pixels=False)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if on_border(size, x, y):
                row.append(BLACK + (255,))
                continue
            c = disc_coverage(size, radius, x, y)
            rgb = tuple(int(round(r * c + w * (1.0 - c))) for r, w in zip(VGA_PALETTE[disc_index], WHITE))
            row.append(rgb + (255,))
        rows.append(row)
    return rows


def bitmap_info_header(size, bit_count, image_bytes, colours_used):
    # Icon bitmaps declare twice the height: the colour image is followed by
    # the 1-bit AND mask of the same dimensions.
    return struct.pack(
        "<IiiHHIIiiII",
        40,  # biSize
        size,  # biWidth
        size * 2,  # biHeight
        1,  # biPlanes
        bit_count,  # biBitCount
        0,  # biCompression = BI_RGB
        image_bytes,  # biSizeImage
        0,  # biXPelsPerMeter
        0,  # biYPelsPerMeter
        colours_used,  # biClrUsed
        0,  # biClrImportant
    )


def row_stride(size, bits_per_pixel):
    return ((size * bits_per_pixel + 31) // 32) * 4


def and_mask(size, opaque_rows):
    """1-bit mask, bottom-up; a clear bit means the pixel is drawn."""
    stride = row_stride(size, 1)
    out = bytearray()
    for row in reversed(opaque_rows):
        bits = bytearray(stride)
        for x, opaque in enumerate(row):
            if not opaque:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def bmp_4bit(size):
    pixels = indexed_pixels(size)
    stride = row_stride(size, 4)
    xor = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, idx in enumerate(row):
            if x % 2 == 0:
                line[x // 2] |= idx << 4
            else:
                line[x // 2] |= idx
        xor += line
    mask = and_mask(size, [[True] * size for _ in range(size)])
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in VGA_PALETTE)
    header = bitmap_info_header(size, 4, len(xor) + len(mask), len(VGA_PALETTE))
    return header + palette + bytes(xor) + mask


def bmp_32bit(size):
    pixels = rgba_pixels(size)
    xor = bytearray()
    for row in reversed(pixels):
        for (r, g, b, a) in row:
            xor += struct.pack("<BBBB", b, g, r, a)
    # The mask is still required by older consumers that ignore alpha.
    mask = and_mask(size, [[p[3] >= 128 for p in row] for row in pixels])
    header = bitmap_info_header(size, 32, len(xor) + len(mask), 0)
    return header + bytes(xor) + mask


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_rgba(size):
    pixels = rgba_pixels(size)
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type: none
        for px in row:
            raw += bytes(px)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", ihdr)
        + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + png_chunk(b"IEND", b"")
    )


# The sizes drawn in 32-bit colour, and the smallest of them stored as PNG.
TRUE_COLOUR_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
FIRST_PNG_SIZE = 40


def build_icon():
    # (size, colour count for the directory entry, bits per pixel, image data)
    images = [
        (16, 16, 4, bmp_4bit(16)),
        (32, 16, 4, bmp_4bit(32)),
    ]
    for size in TRUE_COLOUR_SIZES:
        data = png_rgba(size) if size >= FIRST_PNG_SIZE else bmp_32bit(size)
        images.append((size, 0, 32, data))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))  # ICONDIR, type 1 = icon
    offset = 6 + 16 * len(images)
    for size, colours, bpp, data in images:
        dim = 0 if size >= 256 else size  # 0 encodes 256 in a directory entry
        out += struct.pack("<BBBBHHII", dim, dim, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
    for _, _, _, data in images:
        out += data
    return bytes(out)


def main(argv):
    global disc_index
    args = argv[1:]
    if args and args[0].startswith("--disc="):
        colour = args.pop(0)[len("--disc="):]
        if colour not in DISC_INDICES:
            sys.stderr.write("colours: %s\n" % ", ".join(sorted(DISC_INDICES)))
            return 2
        disc_index = DISC_INDICES[colour]
    argv = argv[:1] + args
    if len(argv) > 2:
        sys.stderr.write("usage: make_icon.py [--disc=COLOUR] [OUTPUT]\n")
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = argv[1] if len(argv) == 2 else os.path.join(root, "src", "win", "res", "app.ico")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    data = build_icon()
    with open(target, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (target, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
