#!/usr/bin/env bash
# Writes the picture fixtures of tests/data/images with programs we did not
# write: ImageMagick (convert), cjpeg from libjpeg-turbo-progs and gifsicle.
# The loader tests compare what our loaders make of these files with what
# ImageMagick decodes from them, so the files themselves need not be
# reproducible byte for byte; they are committed as made.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out="$here/tests/data/images"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A 13 × 7 picture (odd width, rows not a multiple of 4 bytes) with a noisy
# half and a flat band that runs across row ends, and a larger 37 × 21 one for
# JPEG (not a multiple of the 8 or 16 pixel blocks).
convert -size 13x7 -seed 3 plasma:fractal -fill '#3060c0' -draw 'rectangle 6,2 12,4' -depth 8 small.png
convert -size 37x21 -seed 5 plasma:fractal -fill '#f0e020' -draw 'rectangle 4,4 20,12' \
  -fill black -draw 'line 0,20 36,0' -depth 8 large.png
# Alpha: fully transparent columns, faint (alpha 3) pixels and a ramp.
convert small.png -alpha set -channel A \
  -fx 'i%5==0 ? 0 : (i%5==1 ? 3/255 : (j*36+i*5+10)/255)' +channel small-alpha.png

# JPEG
convert large.png ppm:large.ppm
cjpeg -quality 85 -outfile "$out/colour.jpg" large.ppm
cjpeg -quality 85 -sample 1x1 -outfile "$out/colour444.jpg" large.ppm
cjpeg -quality 85 -grayscale -outfile "$out/grey.jpg" large.ppm
cjpeg -quality 85 -progressive -outfile "$out/progressive.jpg" large.ppm
convert large.png -quality 85 -colorspace CMYK "$out/cmyk.jpg"

# PNG
convert small.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 "$out/grey.png"
convert small.png -colorspace Gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 "$out/grey4.png"
convert small-alpha.png -colorspace Gray -define png:color-type=4 -define png:bit-depth=8 "$out/grey_alpha.png"
convert small.png -colors 12 -define png:color-type=3 -define png:bit-depth=8 "$out/palette.png"
convert small.png -colors 12 -define png:color-type=3 -define png:bit-depth=4 "$out/palette4.png"
convert small.png -define png:color-type=2 -define png:bit-depth=8 "$out/rgb.png"
convert small.png -depth 16 -define png:color-type=2 -define png:bit-depth=16 "$out/rgb16.png"
convert small-alpha.png -define png:color-type=6 -define png:bit-depth=8 "$out/rgba.png"
convert small.png -interlace PNG -define png:color-type=2 -define png:bit-depth=8 "$out/interlaced.png"

# TGA: types 2 and 10, 24 and 32 bits, stored bottom-up (the default) or
# top-down, with and without an image-ID field (ImageMagick writes the comment
# there).
tga() { # name, source, extra options...
  local name=$1 src=$2
  shift 2
  convert "$src" +set comment "$@" "$out/$name.tga"
}
tga t2_24 small.png -compress None -type TrueColor
tga t2_24_top small.png -orient TopLeft -compress None -type TrueColor
tga t2_24_id small.png -set comment 'kelvaro test picture' -compress None -type TrueColor
tga t2_32 small-alpha.png -compress None -type TrueColorAlpha
tga t2_32_top small-alpha.png -orient TopLeft -compress None -type TrueColorAlpha
tga t10_24 small.png -compress RLE -type TrueColor
tga t10_24_top_id small.png -orient TopLeft -set comment 'id' -compress RLE -type TrueColor
tga t10_32 small-alpha.png -compress RLE -type TrueColorAlpha

# BMP: Windows headers at 1, 4, 8 and 24 bits, an OS/2 header at 8 bits.
convert small.png -type bilevel bmp3:"$out/w1.bmp"
convert small.png -colors 16 -type palette bmp3:"$out/w4.bmp"
convert small.png -colors 200 -type palette bmp3:"$out/w8.bmp"
convert small.png -type truecolor bmp3:"$out/w24.bmp"
convert small.png -colors 200 -type palette bmp2:"$out/os2_8.bmp"

# GIF with a transparent colour, interlaced and optimised by gifsicle.
convert small-alpha.png -channel A -threshold 50% +channel -colors 16 transparent.gif
gifsicle -O2 --interlace transparent.gif -o "$out/transparent.gif"
