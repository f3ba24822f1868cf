// Note skins: the look of a colourful note. A skin (DimBg) is one picture cut
// into a nine-part frame that is tiled or stretched to any box, and, on each
// of the four sides, up to two arrow variants (BArrow) that stick out of the
// box and point at a spot of the recording. A skin is described by a .dim
// text file beside its picture (see dim_bg_file.cpp for the format).
//
// Codes shared with the colourful note:
// - arrow side: 0 bottom, 1 left, 2 top, 3 right;
// - arrow mode: 0 and 1 choose variant 0 and 1 (mode 2 also uses variant 0),
//   3 means no arrow. Mode 0 puts the tip at the clockwise-forward end of the
//   arrow, any other mode at the other end.
//
// Geometry takes a box as a Rect and uses only its width and height (the
// absolute differences); results are relative to the note picture's top-left
// corner, in pixels. Arithmetic is done in 64 bits and results are held
// within 32 bits, so values from a damaged skin file cannot overflow.
//
// Skins are used on the GUI thread only. The tint colours live in the skin,
// so one rendering must finish before another note sets them again.
#pragma once

#include "core/imaging/surface.h"
#include "platform/dib.h"
#include "platform/file_result.h"
#include "platform/geom.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace kv {

enum ArrowSide : int { ARROW_BOTTOM = 0, ARROW_LEFT = 1, ARROW_TOP = 2, ARROW_RIGHT = 3 };
constexpr int kNoArrowMode = 3;

// The arrow variants of one side of a skin.
struct BArrow {
    virtual ~BArrow() = default;

    // Where variants 0 and 1 lie in the skin picture.
    std::array<Rect, 2> rects {};
    // How far each variant reaches beyond the frame, pixels.
    std::array<int32_t, 2> places {};
    // Nonzero when the variant exists.
    std::array<int32_t, 2> modes {};
    // Nonzero when the side offers arrows.
    int32_t flag = 0;
    // The variants cut from the picture; null until cut or for a missing variant.
    std::array<SurfacePtr, 2> images;

    // Cuts each variant whose mode is nonzero from the picture.
    void CutImages(const Surface& picture);
};

// Where an arrow's tip lies in the note picture, and the arrow's span along
// its side (start and signed length).
struct ArrowTip {
    int32_t x = 0, y = 0;
    int32_t start = 0, length = 0;
    friend bool operator==(const ArrowTip&, const ArrowTip&) = default;
};

class DimBg {
public:
    // A skin of the .dim file `fileName` in `folder`, with the values of a new
    // skin (tiled border and area, no arrows, untinted).
    DimBg(std::filesystem::path folder, std::string fileName);
    virtual ~DimBg() = default;
    DimBg(const DimBg&) = delete;
    DimBg& operator=(const DimBg&) = delete;

    // Reads folder/fileName. False, changing nothing, when the file cannot be
    // read; a file of any content otherwise loads (missing or unreadable
    // values keep their present ones).
    bool Load();
    // Fills the fields from the bytes of a .dim file.
    void LoadFromBytes(std::span<const uint8_t> bytes);
    // The 35 CRLF lines of the skin's .dim file.
    std::string FileText() const;
    // Writes the .dim file to folder/fileName, replacing it only when the
    // whole file was written; the result says why it failed.
    FileResult Save() const;
    // Writes the skin as a file of its own in another folder (the user's data
    // folder): the .dim file, and a copy of the picture when the folder has
    // none of that name yet. The folder is created when missing.
    FileResult SaveCopyTo(const std::filesystem::path& otherFolder) const;

    bool IsLoaded() const { return loaded; }
    // Loads and cuts the picture once (or marks it missing).
    bool EnsureLoaded();
    // Frees the pieces and loads and cuts the picture again.
    bool Reload();
    // The picture named by ImgName in the skin's folder as a 32-bit surface
    // (premultiplied alpha in the top byte; pictures without alpha are
    // opaque). Null when the name does not end in "png" or "tga", names
    // another folder, or the file does not load.
    SurfacePtr LoadImage() const;
    // The rectangle of frame part 0..8 in the picture; other part numbers
    // leave `rect` as it is.
    void GetPartRect(int part, Rect& rect) const;
    // Cuts the nine pieces and the sides' arrow variants from the picture.
    void CutPieces(const Surface& picture);
    // Draws the nine-part frame over the whole rectangle of the target.
    void DrawFrame(Surface& target, const Rect& rect) const;
    // The note picture for a box, side, mode and arrow position: a
    // premultiplied 32-bit bitmap owned by the caller. Null for a side or mode
    // outside 0 to 3, a skin without picture, or a picture too large to make.
    std::unique_ptr<Dib> RenderImage(const Rect& box, int side, int mode, int32_t position);

    bool HasArrow(int side) const;
    bool HasAnyArrow() const;
    // True when the side offers arrows and the mode is not 3.
    bool ArrowShown(int side, int mode) const;

    Rect GetImageSize(const Rect& box, int side, int mode) const;
    Rect GetTextArea(const Rect& picture, int side, int mode) const;
    Rect GetFrameRect(const Rect& box, int side, int mode) const;
    Rect GetTextRect(const Rect& box, int side, int mode) const;
    ArrowTip GetArrowTip(const Rect& box, int side, int mode, int32_t position) const;
    // The arrow position that puts the tip at distance d from the box's right
    // edge (top and bottom sides) or bottom edge (left and right sides).
    int32_t ArrowPosFromX(int side, int mode, int32_t d) const;
    int32_t ArrowPosFromY(int side, int mode, int32_t d) const;
    // (0, 0, smallest width, smallest height) of a note box.
    Rect GetMinSize() const;

    // The side record of a side code (0 bottom, 1 left, 2 top, 3 right).
    BArrow& Side(int side) { return sides[size_t(side & 3)]; }
    const BArrow& Side(int side) const { return sides[size_t(side & 3)]; }

    std::string name; // display name
    std::filesystem::path folder;
    std::string fileName;
    std::string imgName;
    Rect bg0 {}, bg1 {};
    int32_t borderMode = 1;
    int32_t areaMode = 1;
    std::array<SurfacePtr, 9> pieces;
    Rect textOff {};
    // Indexed by side code.
    std::array<BArrow, 4> sides;
    // 0x00BBGGRR; black and white draw the skin untinted.
    uint32_t darkTint = 0;
    uint32_t lightTint = 0xFFFFFF;
    bool loaded = false;

private:
    struct Extent {
        int64_t u = 0, aw = 0, ah = 0;
    };
    Extent ArrowExtent(int side, int mode) const;
    int64_t ClampedPosition(const Rect& box, int side, int mode, int32_t position) const;
};

// Copies or scales one piece over a band of the target (tile nonzero: rows
// and columns of the piece, the last ones cut; 0: scaled by nearest pixel).
void DrawPiece(Surface& target, const Surface* piece, const Rect& band, int32_t tile);

} // namespace kv
