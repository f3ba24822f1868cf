// A button's face: the bitmap resource with its key-coloured pixels filled
// with the button colour, handed to the presentation program as a packed
// device-independent bitmap (CF_DIB) on the clipboard.
#pragma once

#include "addin_com.h"

// A 24-bit DIB section (bottom-up, rows padded to 4 bytes); bits receives its
// pixels. Null on failure.
HBITMAP CreateDib24(int width, int height, BYTE** bits);

// The size of the colour table that follows a bitmap header, in bytes.
DWORD DibColorTableSize(const BITMAPINFOHEADER* header);

// A packed DIB of bitmap (header, colour table, rows as GetDIBits gives them)
// at bitsPerPixel, in one movable global block the caller owns. Null on
// failure.
HGLOBAL BitmapToDib(HBITMAP bitmap, WORD bitsPerPixel);

// bitmap's pixels over fill, key-coloured pixels left out, as a 24-bit
// packed DIB (a global block the caller owns); null on failure. Colours are
// COLORREFs.
HGLOBAL MakeButtonFace(HBITMAP bitmap, COLORREF key, COLORREF fill);

// Replaces the clipboard's content with dib as CF_DIB; the clipboard then
// owns the block. FALSE when it could not, and the block is freed.
BOOL PutDibOnClipboard(HGLOBAL dib);
