#include "platform/font_engine.h"

#include "platform/text_codec.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace kv {

namespace {

constexpr int32_t kMaxPixelSize = 8192;
constexpr int32_t kDefaultPixelSize = 16;

struct FtLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FtLibraryPtr = std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter>;

struct FtFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtFacePtr = std::unique_ptr<FT_FaceRec_, FtFaceDeleter>;

struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// Fontconfig's default configuration is process-wide.
std::mutex& fontconfigMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Faces the documents name, mapped to installed faces of the same metrics so
// that text breaks into lines where its author saw it break.
std::string substituteFamily(std::string_view faceName)
{
    static const std::map<std::string, std::string> aliases = {
        { "arial", "Liberation Sans" },
        { "helvetica", "Liberation Sans" },
        { "times new roman", "Liberation Serif" },
        { "courier new", "Liberation Mono" },
        { "tahoma", "DejaVu Sans" },
        { "verdana", "DejaVu Sans" },
        { "system", "DejaVu Sans" },
        { "ms sans serif", "DejaVu Sans" },
        { "ms shell dlg", "DejaVu Sans" },
    };
    const auto it = aliases.find(lowerAscii(faceName));
    if (it != aliases.end())
        return it->second;
    return faceName.empty() ? std::string("sans-serif") : std::string(faceName);
}

// The average character width in design units, weighted by the frequency of
// the lower-case letters and the space in English text, as the metrics of
// the faces we stand in for were computed; none when a letter is missing.
std::optional<double> weightedAverageWidth(FT_Face face)
{
    static constexpr int kWeights[27] = { 64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4,
        49, 56, 71, 31, 10, 18, 3, 18, 2, 166 };
    double sum = 0;
    for (int i = 0; i < 27; ++i) {
        const FT_ULong ch = i < 26 ? FT_ULong('a' + i) : FT_ULong(' ');
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        FT_Fixed advance = 0;
        if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0)
            return std::nullopt;
        sum += double(advance) * kWeights[i];
    }
    return sum / 1000;
}

int32_t roundToInt(double v)
{
    return int32_t(std::lround(v));
}

FixedPoint toFixed(const FT_Vector* v)
{
    // 26.6 to 16.16.
    return { int32_t(v->x * 1024), int32_t(v->y * 1024) };
}

// Collects an FT_Outline as native outline records.
struct OutlineBuilder {
    std::vector<GlyphContour> contours;
    FixedPoint last;

    GlyphCurve* lastCurve()
    {
        auto& curves = contours.back().curves;
        return curves.empty() ? nullptr : &curves.back();
    }

    void moveTo(FixedPoint p)
    {
        contours.push_back({ p, {} });
        last = p;
    }

    void lineTo(FixedPoint p)
    {
        if (contours.empty() || p == last)
            return;
        GlyphCurve* curve = lastCurve();
        if (curve && curve->kind == GlyphCurve::Kind::Line)
            curve->points.push_back(p);
        else
            contours.back().curves.push_back({ GlyphCurve::Kind::Line, { p } });
        last = p;
    }

    void conicTo(FixedPoint control, FixedPoint p)
    {
        if (contours.empty())
            return;
        GlyphCurve* curve = lastCurve();
        // A point exactly halfway between two controls is implied in a
        // B-spline record, so consecutive conics through it join one record.
        if (curve && curve->kind == GlyphCurve::Kind::QSpline && curve->points.size() >= 2) {
            const FixedPoint prevControl = curve->points[curve->points.size() - 2];
            const FixedPoint joint = curve->points.back();
            if (int64_t(joint.x) * 2 == int64_t(prevControl.x) + control.x
                && int64_t(joint.y) * 2 == int64_t(prevControl.y) + control.y) {
                curve->points.back() = control;
                curve->points.push_back(p);
                last = p;
                return;
            }
        }
        contours.back().curves.push_back({ GlyphCurve::Kind::QSpline, { control, p } });
        last = p;
    }

    // Cubic outlines (CFF faces) become two quadratics per cubic.
    void cubicTo(FixedPoint c1, FixedPoint c2, FixedPoint p)
    {
        const double x0 = last.x, y0 = last.y;
        const double mx01 = (x0 + c1.x) / 2, my01 = (y0 + c1.y) / 2;
        const double mx12 = (double(c1.x) + c2.x) / 2, my12 = (double(c1.y) + c2.y) / 2;
        const double mx23 = (double(c2.x) + p.x) / 2, my23 = (double(c2.y) + p.y) / 2;
        const double ax = (mx01 + mx12) / 2, ay = (my01 + my12) / 2;
        const double bx = (mx12 + mx23) / 2, by = (my12 + my23) / 2;
        const double midx = (ax + bx) / 2, midy = (ay + by) / 2;
        auto quadControl
            = [](double p0, double a, double b, double p3) { return (3 * (a + b) - p0 - p3) / 4; };
        const FixedPoint mid { roundToInt(midx), roundToInt(midy) };
        conicTo({ roundToInt(quadControl(x0, mx01, ax, midx)), roundToInt(quadControl(y0, my01, ay, midy)) },
            mid);
        conicTo(
            { roundToInt(quadControl(midx, bx, mx23, p.x)), roundToInt(quadControl(midy, by, my23, p.y)) },
            p);
    }
};

int decomposeMove(const FT_Vector* to, void* user)
{
    static_cast<OutlineBuilder*>(user)->moveTo(toFixed(to));
    return 0;
}
int decomposeLine(const FT_Vector* to, void* user)
{
    static_cast<OutlineBuilder*>(user)->lineTo(toFixed(to));
    return 0;
}
int decomposeConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    static_cast<OutlineBuilder*>(user)->conicTo(toFixed(control), toFixed(to));
    return 0;
}
int decomposeCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<OutlineBuilder*>(user)->cubicTo(toFixed(c1), toFixed(c2), toFixed(to));
    return 0;
}

} // namespace

struct FontEngine::Core {
    FtLibraryPtr library;
    std::mutex mutex;
    std::map<std::string, std::optional<FaceMatch>> matches;
};

struct Font::Impl {
    std::shared_ptr<FontEngine::Core> core;
    FtFacePtr face;
    bool syntheticBold = false;
    bool syntheticItalic = false;
    FT_Pos emboldenStrength = 0; // 26.6
    mutable std::unordered_map<char32_t, int32_t> advances;

    ~Impl()
    {
        // Faces are released through the library, which the mutex guards.
        std::lock_guard lock(core->mutex);
        face.reset();
    }

    // Loads the glyph (style synthesis applied) into the face's slot. The
    // caller holds the mutex. False when the face has no glyph for ch.
    bool loadGlyph(char32_t ch) const
    {
        FT_UInt index = FT_Get_Char_Index(face.get(), FT_ULong(ch));
        if (index == 0)
            return false;
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (syntheticItalic) {
                FT_Matrix shear { 0x10000, 0x0366A, 0, 0x10000 };
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (syntheticBold)
                FT_Outline_EmboldenXY(&slot->outline, emboldenStrength, emboldenStrength);
        }
        return true;
    }

    int32_t advanceOfLoaded() const
    {
        FT_Pos advance = face->glyph->metrics.horiAdvance + (syntheticBold ? emboldenStrength : 0);
        return int32_t((advance + 32) >> 6);
    }

    int32_t advanceLocked(char32_t ch) const
    {
        const auto it = advances.find(ch);
        if (it != advances.end())
            return it->second;
        int32_t advance = 0;
        if (loadGlyph(ch) || (FT_Load_Glyph(face.get(), 0, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0))
            advance = advanceOfLoaded();
        advances.emplace(ch, advance);
        return advance;
    }
};

Font::Font(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

Font::~Font() = default;

int32_t Font::charAdvance(char32_t ch) const
{
    std::lock_guard lock(m_impl->core->mutex);
    return m_impl->advanceLocked(ch);
}

Size Font::textExtent(std::string_view utf8) const
{
    std::lock_guard lock(m_impl->core->mutex);
    int32_t width = 0;
    for (size_t offset = 0; offset < utf8.size();)
        width += m_impl->advanceLocked(utf8Next(utf8, offset));
    return { width, m_metrics.tmHeight };
}

std::optional<GlyphOutline> Font::glyphOutline(char32_t ch) const
{
    std::lock_guard lock(m_impl->core->mutex);
    if (!m_impl->loadGlyph(ch))
        return std::nullopt;
    FT_GlyphSlot slot = m_impl->face->glyph;
    GlyphOutline result;
    result.metrics.gmCellIncX = int16_t(std::clamp(m_impl->advanceOfLoaded(), -32768, 32767));
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return std::nullopt;

    OutlineBuilder builder;
    FT_Outline_Funcs funcs {};
    funcs.move_to = decomposeMove;
    funcs.line_to = decomposeLine;
    funcs.conic_to = decomposeConic;
    funcs.cubic_to = decomposeCubic;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &builder) != 0)
        return std::nullopt;
    std::erase_if(builder.contours, [](const GlyphContour& c) { return c.curves.empty(); });
    result.contours = std::move(builder.contours);

    if (slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const int32_t left = int32_t(box.xMin >> 6);
        const int32_t bottom = int32_t(box.yMin >> 6);
        const int32_t right = int32_t((box.xMax + 63) >> 6);
        const int32_t top = int32_t((box.yMax + 63) >> 6);
        result.metrics.gmBlackBoxX = uint32_t(std::max(right - left, 1));
        result.metrics.gmBlackBoxY = uint32_t(std::max(top - bottom, 1));
        result.metrics.gmptGlyphOrigin = { left, top };
    } else {
        result.metrics.gmBlackBoxX = 1;
        result.metrics.gmBlackBoxY = 1;
    }
    return result;
}

FontEngine::FontEngine()
    : m_core(std::make_shared<Core>())
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        throw FontError("FreeType could not be started");
    m_core->library.reset(library);
}

FontEngine::~FontEngine() = default;

std::optional<FontEngine::FaceMatch> FontEngine::resolveFace(
    std::string_view faceName, int32_t weight, bool italic)
{
    const int32_t openTypeWeight = weight <= 0 ? 400 : std::clamp(weight, 1, 1000);
    const std::string family = substituteFamily(faceName);
    const std::string key = lowerAscii(family) + '\n' + std::to_string(openTypeWeight) + (italic ? "i" : "");
    {
        std::lock_guard lock(m_core->mutex);
        const auto it = m_core->matches.find(key);
        if (it != m_core->matches.end())
            return it->second;
    }

    std::optional<FaceMatch> match;
    {
        std::lock_guard fcLock(fontconfigMutex());
        FcPatternPtr pattern(FcPatternCreate());
        if (pattern) {
            FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddDouble(pattern.get(), FC_WEIGHT, FcWeightFromOpenTypeDouble(openTypeWeight));
            FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
            FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
            FcDefaultSubstitute(pattern.get());
            FcResult result = FcResultNoMatch;
            FcPatternPtr found(FcFontMatch(nullptr, pattern.get(), &result));
            FcChar8* file = nullptr;
            if (found && FcPatternGetString(found.get(), FC_FILE, 0, &file) == FcResultMatch) {
                FaceMatch m;
                m.path = reinterpret_cast<const char*>(file);
                FcChar8* foundFamily = nullptr;
                if (FcPatternGetString(found.get(), FC_FAMILY, 0, &foundFamily) == FcResultMatch)
                    m.family = reinterpret_cast<const char*>(foundFamily);
                int index = 0;
                if (FcPatternGetInteger(found.get(), FC_INDEX, 0, &index) == FcResultMatch)
                    m.index = index;
                match = std::move(m);
            }
        }
    }

    std::lock_guard lock(m_core->mutex);
    m_core->matches.emplace(key, match);
    return match;
}

std::shared_ptr<const Font> FontEngine::open(const LogFont& lf)
{
    const bool wantItalic = lf.lfItalic != 0;
    const bool wantBold = lf.lfWeight >= 600;
    auto impl = std::make_unique<Font::Impl>();
    impl->core = m_core;

    std::optional<FaceMatch> match = resolveFace(lf.faceName(), lf.lfWeight, wantItalic);
    auto openFace = [this](const std::optional<FaceMatch>& m) {
        FtFacePtr owner;
        if (!m)
            return owner;
        std::lock_guard lock(m_core->mutex);
        FT_Face face = nullptr;
        if (FT_New_Face(m_core->library.get(), m->path.c_str(), m->index, &face) == 0) {
            owner.reset(face);
            if (!FT_IS_SCALABLE(face))
                owner.reset();
        }
        return owner;
    };
    impl->face = openFace(match);
    if (!impl->face) {
        match = resolveFace("sans-serif", lf.lfWeight, wantItalic);
        impl->face = openFace(match);
    }
    if (!impl->face)
        throw FontError("no usable font is installed for \"" + lf.faceName() + "\"");

    // Declared after impl: released before impl's destructor needs it.
    std::lock_guard lock(m_core->mutex);
    FT_Face face = impl->face.get();
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // Vertical extents in design units, as the Windows metrics tables give them.
    const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    double winAscent = face->ascender;
    double winDescent = -double(face->descender);
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = face->bbox.yMax;
        winDescent = -double(face->bbox.yMin);
    }
    if (winAscent + winDescent <= 0) {
        winAscent = units * 0.8;
        winDescent = units * 0.2;
    }

    int64_t ppem = kDefaultPixelSize;
    if (lf.lfHeight < 0)
        ppem = -int64_t(lf.lfHeight);
    else if (lf.lfHeight > 0)
        ppem = std::llround(double(lf.lfHeight) * units / (winAscent + winDescent));
    ppem = std::clamp<int64_t>(ppem, 1, kMaxPixelSize);
    const double scaleY = double(ppem) / units;

    double avgUnits = face->max_advance_width / 2.0;
    if (const std::optional<double> weighted = weightedAverageWidth(face))
        avgUnits = *weighted;
    else if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
        avgUnits = os2->xAvgCharWidth;
    double xppem = double(ppem);
    if (lf.lfWidth != 0 && avgUnits > 0) {
        const double wanted = std::min<double>(std::abs(int64_t(lf.lfWidth)), kMaxPixelSize);
        xppem = std::clamp(wanted * units / avgUnits, 1.0, double(kMaxPixelSize));
    }
    const double scaleX = xppem / units;
    if (FT_Set_Char_Size(face, FT_F26Dot6(std::lround(xppem * 64)), FT_F26Dot6(ppem * 64), 72, 72) != 0)
        throw FontError("the font \"" + lf.faceName() + "\" cannot be scaled");

    impl->syntheticItalic = wantItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    impl->syntheticBold = wantBold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    impl->emboldenStrength = FT_Pos(ppem * 64 / 24);

    auto font = std::shared_ptr<Font>(new Font(std::move(impl)));
    font->m_logFont = lf;
    font->m_family
        = match->family.empty() ? std::string(face->family_name ? face->family_name : "") : match->family;
    font->m_path = match->path;
    font->m_ppem = int32_t(ppem);

    TextMetrics& tm = font->m_metrics;
    tm.tmAscent = roundToInt(winAscent * scaleY);
    tm.tmDescent = roundToInt(winDescent * scaleY);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - int32_t(ppem);
    if (hhea) {
        const double gap = hhea->Line_Gap + (hhea->Ascender - hhea->Descender) - (winAscent + winDescent);
        tm.tmExternalLeading = std::max(0, roundToInt(gap * scaleY));
    }
    tm.tmAveCharWidth = roundToInt(avgUnits * scaleX);
    tm.tmMaxCharWidth = roundToInt(face->max_advance_width * scaleX);
    tm.tmWeight = wantBold || (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;

    OutlineTextMetrics& otm = font->m_outline;
    otm.otmEMSquare = uint32_t(units);
    const bool hasTypo = os2 && os2->version != 0xFFFF;
    otm.otmAscent = roundToInt((hasTypo ? os2->sTypoAscender : face->ascender) * scaleY);
    otm.otmDescent = roundToInt((hasTypo ? os2->sTypoDescender : face->descender) * scaleY);
    otm.otmLineGap = roundToInt((hasTypo ? os2->sTypoLineGap : 0) * scaleY);
    otm.rcFontBox = { roundToInt(face->bbox.xMin * scaleX), roundToInt(face->bbox.yMax * scaleY),
        roundToInt(face->bbox.xMax * scaleX), roundToInt(face->bbox.yMin * scaleY) };
    return font;
}

} // namespace kv
