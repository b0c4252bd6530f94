#!/usr/bin/env bash
# Makes the photo fixtures in tests/data/formats, once, with Debian's own
# encoders and each library's own decoder for the reference pictures; they
# are committed, so this is not part of the test run.
#   scripts/make-fixtures.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
for p in libheif-examples libavif-bin libjxl-tools; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p"; }
done
cmake -S "$top" -B "$top/build/tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_BUILD_TOOLS=ON \
  -DKELVARO_BUILD_TESTS=OFF -DKELVARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build/tools" --target make_fixtures
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
out="$top/tests/data/formats"
mkdir -p "$out"
"$top/build/tools/tools/make_fixtures" "$src"
cp "$src"/display-p3.icc "$src"/adobe-rgb.icc "$src"/srgb.icc "$src"/source.png "$src"/source16.png "$out/"

# HEIF: lossy 8-bit, lossless 8-bit, 10-bit from 16-bit samples, Display P3 by ICC.
heif-enc -q 85 "$src/source.png" -o "$out/lossy.heic"
heif-enc -L -p chroma=444 --matrix_coefficients=0 "$src/source.png" -o "$out/lossless.heic"
heif-enc -b 10 -q 90 "$src/source16.png" -o "$out/ten-bit.heic"
# AVIF: lossless, and Display P3 named by its nclx box (primaries 12, sRGB curve 13).
avifenc -l "$src/source.png" "$out/lossless.avif" >/dev/null
avifenc -l --cicp 12/13/0 "$src/source.png" "$out/p3-nclx.avif" >/dev/null
avifenc -l --icc "$src/adobe-rgb.icc" "$src/source.png" "$out/adobe-icc.avif" >/dev/null
# AVIF lossy at 8, 10 (4:2:0) and 12 bits (4:4:4).
avifenc -d 8 -y 420 --min 20 --max 30 -s 8 "$src/source.png" "$out/lossy.avif" >/dev/null
avifenc -d 10 -y 420 --min 20 --max 30 -s 8 "$src/source16.png" "$out/ten-bit.avif" >/dev/null
avifenc -d 12 -y 444 --min 10 --max 20 -s 8 "$src/source16.png" "$out/twelve-bit.avif" >/dev/null
# Turned by their own boxes: a quarter turn anticlockwise (irot), mirrored
# each way (imir), both; an EXIF orientation of 6 that avifenc turns by irot,
# and one that heif-enc keeps as a record only.
avifenc -l --irot 1 "$src/source.png" "$out/irot-1.avif" >/dev/null
avifenc -l --imir 0 "$src/source.png" "$out/imir-0.avif" >/dev/null
avifenc -l --imir 1 "$src/source.png" "$out/imir-1.avif" >/dev/null
avifenc -l --irot 1 --imir 0 "$src/source.png" "$out/irot-1-imir-0.avif" >/dev/null
printf 'MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00' >"$src/exif-6.bin"
avifenc -l --exif "$src/exif-6.bin" "$src/source.png" "$out/exif-6.avif" >/dev/null
heif-enc -L -p chroma=444 --matrix_coefficients=0 "$src/oriented.jpg" -o "$out/exif-6.heic"
# JPEG XL: lossless at 8 and 16 bits and in grey (which carries a grey profile),
# and a JPEG turned by its EXIF carried over.
cjxl "$src/source.png" "$out/lossless.jxl" -d 0 >/dev/null 2>&1
cjxl "$src/grey.png" "$out/grey.jxl" -d 0 >/dev/null 2>&1
cjxl "$src/source16.png" "$out/sixteen-bit.jxl" -d 0 >/dev/null 2>&1
cjxl "$src/oriented.jpg" "$out/oriented.jxl" >/dev/null 2>&1

# What each library's own tool decodes them to.
for f in lossy lossless ten-bit exif-6; do heif-convert "$out/$f.heic" "$out/$f.heic.png" >/dev/null; done
# heif-convert applies the boxes' turns, as libheif does for the program.
for f in irot-1 imir-0 imir-1 irot-1-imir-0 exif-6; do heif-convert "$out/$f.avif" "$out/$f.avif.png" >/dev/null; done
for f in lossless p3-nclx adobe-icc lossy ten-bit twelve-bit; do avifdec -d 8 "$out/$f.avif" "$out/$f.avif.png" >/dev/null; done
for f in lossless sixteen-bit oriented grey; do djxl "$out/$f.jxl" "$out/$f.jxl.png" >/dev/null 2>&1; done
ls -l "$out"
