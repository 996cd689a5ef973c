#!/usr/bin/env bash
# Regenerates the small picture files the graphics and conversion tests read.
# Upright content of every picture: a 48 x 32 frame of four quadrants,
# red top-left, green top-right, blue bottom-left, white bottom-right.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert -size 24x16 xc:red -size 24x16 xc:lime +append \
  \( -size 24x16 xc:blue -size 24x16 xc:white +append \) -append +repage "$tmp/quad.png"

# Stored turned, with the EXIF orientation that turns them back: 6 needs a quarter turn
# clockwise, 8 a quarter turn counter-clockwise.
convert "$tmp/quad.png" -rotate -90 -quality 95 -sampling-factor 1x1 "$tmp/raw6.jpg"
convert "$tmp/quad.png" -rotate 90 -quality 95 -sampling-factor 1x1 "$tmp/raw8.jpg"

# Inserts an APP1 EXIF segment holding only the orientation tag right after the JPEG's SOI.
python3 - "$tmp/raw6.jpg" orientation6.jpg 6 "$tmp/raw8.jpg" orientation8.jpg 8 <<'PY'
import struct, sys
args = sys.argv[1:]
for src, dst, value in zip(args[0::3], args[1::3], args[2::3]):
    data = open(src, 'rb').read()
    assert data[:2] == b'\xff\xd8'
    tiff = b'MM\x00\x2a' + struct.pack('>I', 8) + struct.pack('>H', 1) + \
        struct.pack('>HHIHH', 0x0112, 3, 1, int(value), 0) + struct.pack('>I', 0)
    payload = b'Exif\x00\x00' + tiff
    app1 = b'\xff\xe1' + struct.pack('>H', len(payload) + 2) + payload
    open(dst, 'wb').write(data[:2] + app1 + data[2:])
PY

convert "$tmp/quad.png" -colorspace Gray -depth 8 -define png:color-type=0 gray.png
convert "$tmp/quad.png" -type Palette -define png:color-type=3 palette.png
convert "$tmp/quad.png" -depth 16 -define png:color-type=2 rgb16.png
# Alpha: the right half fully transparent.
convert "$tmp/quad.png" -alpha set -region 24x32+24+0 -alpha transparent +region \
  -define png:color-type=6 alpha.png
convert "$tmp/quad.png" -colorspace CMYK -quality 95 -sampling-factor 1x1 cmyk.jpg
convert "$tmp/quad.png" -quality 95 webp:quad.webp

# Broken inputs: the first half of a JPEG, a PNG signature followed by noise, nothing at all.
convert "$tmp/quad.png" -quality 95 "$tmp/whole.jpg"
head -c $(( $(stat -c %s "$tmp/whole.jpg") / 2 )) "$tmp/whole.jpg" > truncated.jpg
{ printf '\211PNG\r\n\032\n'; printf '\000\000\000\015IHDR-not-a-header%.0s' {1..8}; } > corrupt.png
: > empty.png
