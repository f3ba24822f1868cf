/*
 * Copies a bitmap pixel by pixel into a 24-bit section with the key colour replaced, packs that
 * section into one global block and gives the block to the clipboard. Rows are stored bottom-up,
 * and the row offsets rest on the same padded row length as the image size in the header. A step
 * that fails frees what it made, so the caller gets a finished block or null.
 */
#include "button_face.h"

static DWORD RowBytes(LONG width, WORD bitsPerPixel)
{
    // Rounds the row's bits up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, 16 bytes.
    return (DWORD)(((DWORD)bitsPerPixel * (DWORD)width + 31) / 32 * 4);
}

HBITMAP CreateDib24(int width, int height, BYTE** bits)
{
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = NULL;
    HBITMAP dib = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &pixels, NULL, 0);
    *bits = dib ? (BYTE*)pixels : NULL;
    return dib;
}

DWORD DibColorTableSize(const BITMAPINFOHEADER* header)
{
    DWORD entry = header->biSize == sizeof(BITMAPCOREHEADER) ? 3 : 4;
    // The core header is shorter and keeps its bit count at another offset, and its table entries
    // are 3 bytes instead of 4.
    WORD bits = header->biSize == sizeof(BITMAPCOREHEADER) ? ((const BITMAPCOREHEADER*)header)->bcBitCount
                                                           : header->biBitCount;
    DWORD entries = 0;
    // Above 8 bits no table is counted. Without biClrUsed the table is full: 8 bits give 256
    // entries of 4 bytes, 1024 bytes.
    if (bits <= 8)
        entries = header->biSize != sizeof(BITMAPCOREHEADER) && header->biClrUsed ? header->biClrUsed
                                                                                  : 1u << bits;
    return entries * entry;
}

HGLOBAL BitmapToDib(HBITMAP bitmap, WORD bitsPerPixel)
{
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm))
        return NULL;
    BITMAPINFOHEADER header;
    ZeroMemory(&header, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = bitsPerPixel;
    header.biCompression = BI_RGB;
    header.biSizeImage = RowBytes(bm.bmWidth, bitsPerPixel) * (DWORD)bm.bmHeight;
    DWORD table = DibColorTableSize(&header);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof header + table + header.biSizeImage);
    if (!block)
        return NULL;
    BYTE* p = GlobalLock(block);
    HDC dc = GetDC(NULL);
    BOOL ok = p && dc;
    if (ok) {
        CopyMemory(p, &header, sizeof header);
        // A result other than the full height means rows are missing, and the block is then freed.
        ok = GetDIBits(
                 dc, bitmap, 0, (UINT)bm.bmHeight, p + sizeof header + table, (BITMAPINFO*)p, DIB_RGB_COLORS)
            == bm.bmHeight;
    }
    if (dc)
        ReleaseDC(NULL, dc);
    if (p)
        GlobalUnlock(block);
    if (!ok) {
        GlobalFree(block);
        return NULL;
    }
    return block;
}

HGLOBAL MakeButtonFace(HBITMAP bitmap, COLORREF key, COLORREF fill)
{
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return NULL;
    BYTE* bits;
    HBITMAP face = CreateDib24(bm.bmWidth, bm.bmHeight, &bits);
    if (!face)
        return NULL;
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = dc ? SelectObject(dc, bitmap) : NULL;
    HGLOBAL dib = NULL;
    if (dc && old) {
        DWORD stride = RowBytes(bm.bmWidth, 24);
        for (int y = 0; y < bm.bmHeight; ++y) {
            // Row y goes to the mirrored place: in a picture 16 rows high, row 0 is stored at 15 *
            // stride.
            BYTE* row = bits + (DWORD)(bm.bmHeight - 1 - y) * stride; // bottom-up
            for (int x = 0; x < bm.bmWidth; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                if (c == CLR_INVALID || c == key)
                    c = fill;
                // 24-bit rows store blue first, then green and red.
                row[x * 3 + 0] = GetBValue(c);
                row[x * 3 + 1] = GetGValue(c);
                row[x * 3 + 2] = GetRValue(c);
            }
        }
        SelectObject(dc, old);
        GdiFlush();
        dib = BitmapToDib(face, 24);
    }
    if (dc)
        DeleteDC(dc);
    DeleteObject(face);
    return dib;
}

BOOL PutDibOnClipboard(HGLOBAL dib)
{
    if (!OpenClipboard(NULL)) {
        GlobalFree(dib);
        return FALSE;
    }
    EmptyClipboard();
    BOOL ok = SetClipboardData(CF_DIB, dib) != NULL;
    CloseClipboard();
    // The system owns the block only once SetClipboardData has succeeded; after a failure it must
    // be freed here.
    if (!ok)
        GlobalFree(dib);
    return ok;
}
