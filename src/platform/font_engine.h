// FontEngine: fonts, text metrics, character advances and glyph outlines on
// FreeType and fontconfig, in the units the drawing and movie code expects.
//
// Units: pixels at 96 dpi everywhere; glyph outline points are 16.16 fixed
// point (1 pixel = 65536) with the origin on the baseline at the pen position
// and y growing upward, in the record form of a native glyph outline:
// contours of line and quadratic-spline records. A quadratic spline record
// holds B-spline control points: between two consecutive control points lies
// an implied on-curve point halfway between them; the last point is on the
// curve. Every contour is closed: its last record ends at its start point.
//
// Face lookup: a LogFont's face name, weight and italic flag go through
// fontconfig. "Arial", "Times New Roman" and "Courier New" resolve to the
// metric-compatible Liberation faces; "Tahoma" and "System" to DejaVu Sans;
// an unknown name to the default sans-serif face. A missing bold or italic
// style is synthesised.
//
// Threads: every FontEngine has its own FreeType library and one mutex that
// every call on it and on its fonts takes, so any thread may call; give a
// worker thread its own engine to keep it from waiting on the GUI thread.
// Fonts keep their engine's library alive and may outlive the engine.
#pragma once

#include "platform/geom.h"
#include "platform/logfont.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pixel metrics of a font at its size.
struct TextMetrics {
    int32_t tmHeight = 0; // tmAscent + tmDescent: the line height
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0; // tmHeight minus the character height
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
};

// The font's design box in pixels, y growing upward: top is the highest
// extent above the baseline, bottom the lowest (negative below it).
struct FontBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct OutlineTextMetrics {
    uint32_t otmEMSquare = 0; // design units per em
    int32_t otmAscent = 0; // typographic ascent, pixels
    int32_t otmDescent = 0; // typographic descent, pixels, negative below the baseline
    int32_t otmLineGap = 0;
    FontBox rcFontBox;
};

// A point of a glyph outline, 16.16 fixed point.
struct FixedPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(FixedPoint, FixedPoint) = default;
};

struct GlyphCurve {
    enum class Kind : uint16_t { Line = 1, QSpline = 2 };
    Kind kind = Kind::Line;
    // Line: one or more points, each joined to the one before. QSpline: see
    // the header comment; at least two points.
    std::vector<FixedPoint> points;
};

struct GlyphContour {
    FixedPoint start;
    std::vector<GlyphCurve> curves;
};

struct GlyphMetrics {
    uint32_t gmBlackBoxX = 0; // size of the inked box, pixels
    uint32_t gmBlackBoxY = 0;
    Point gmptGlyphOrigin; // top-left of the inked box from the pen position, y up
    int16_t gmCellIncX = 0; // the advance, pixels
    int16_t gmCellIncY = 0;
};

struct GlyphOutline {
    GlyphMetrics metrics;
    std::vector<GlyphContour> contours; // none for a blank glyph such as the space
};

// One font at one size. Made by FontEngine::open; immutable apart from its
// internal caches.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const LogFont& logFont() const { return m_logFont; }
    // The family and file of the installed face the LogFont resolved to.
    const std::string& familyName() const { return m_family; }
    const std::string& filePath() const { return m_path; }
    // The em height in pixels.
    int32_t pixelSize() const { return m_ppem; }

    const TextMetrics& textMetrics() const { return m_metrics; }
    const OutlineTextMetrics& outlineMetrics() const { return m_outline; }

    // The advance of the character in whole pixels; the missing-glyph
    // advance for a character the face does not have.
    int32_t charAdvance(char32_t ch) const;
    // Width: the sum of the advances of the UTF-8 text's characters (no
    // kerning); height: tmHeight.
    Size textExtent(std::string_view utf8) const;
    // The glyph's outline; none when the face has no glyph for the character.
    std::optional<GlyphOutline> glyphOutline(char32_t ch) const;

private:
    friend class FontEngine;
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
    LogFont m_logFont;
    std::string m_family;
    std::string m_path;
    int32_t m_ppem = 0;
    TextMetrics m_metrics;
    OutlineTextMetrics m_outline;
};

class FontEngine {
public:
    // Throws FontError when FreeType cannot be started.
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // The font a LogFont describes. lfHeight is clamped to at most 8192
    // pixels (0 means 16, a 12-point font); escapement and orientation are
    // ignored. Throws FontError only when no usable font is installed at all.
    std::shared_ptr<const Font> open(const LogFont& lf);

    struct FaceMatch {
        std::string family;
        std::string path;
        int index = 0;
    };
    // The installed face that a face name, weight (100 … 900, 0 = normal)
    // and italic flag resolve to; none when fontconfig finds nothing.
    std::optional<FaceMatch> resolveFace(std::string_view faceName, int32_t weight, bool italic);

    // The library and its mutex, shared with the fonts; opaque outside the engine.
    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace kv
