/*
 * Checks Shap by itself and some helpers that objects use. Record tests feed hand-built bytes to
 * Serialize, for current and older versions, and compare fields or rewritten bytes. Geometry tests
 * follow a mouse drag: HitHandle turns a screen point into a handle index and a drag code, and
 * DragHandle uses that code to choose which model coordinates to set. Drawing tests paint into
 * small bitmaps and read the pixels back. The rest covers fonts kept in a profile, length-prefixed
 * strings and text widths.
 */
#include "objects/shap.h"

#include "objects/object_profile.h"
#include "objects/std_string_record.h"
#include "objects/text_width.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "platform/profile.h"
#include "record_bytes.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

using kvtest::storeRecord;

using Bytes = std::vector<uint8_t>;
using kvtest::wavefile::put32;

// A common record as the file holds it; scene is left out when negative.
Bytes shapCommonRecord(
    uint32_t start, uint32_t end, uint32_t fill, uint32_t line, uint32_t text, int32_t scene)
{
    // One byte and twelve 32-bit fields make 49 bytes, or 53 with the scene. After the colours
    // come the line width 3 and the corners 1, 2, 30, 40.
    Bytes b { 10 };
    for (uint32_t v : { start, end, fill, line, text, 3u, 1u, 2u, 30u, 40u, 1u, 0u })
        put32(b, v);
    if (scene >= 0)
        put32(b, uint32_t(scene));
    return b;
}

TEST(ShapRecord, ReadsTheCommonRecordAcrossVersions)
{
    struct Case {
        int version;
        uint32_t start, end;
        uint32_t colour;
        bool hasScene;
        // Times are cut down to whole tenths of a second, and an end that is not behind the start
        // becomes the start plus 100. So 1250-1299 first gives 1200-1200 and then 1200-1300.
        int32_t wantStart, wantEnd;
        // In a version 1 colour the top byte is transparency and the lowest byte red; the current
        // layout has blue on top and opacity at the bottom. The old value moves up by eight bits
        // and the top byte comes back inverted: 0x800000FF becomes 0x0000FF7F, as 255 - 128 = 127.
        uint32_t wantColour;
        // The scene is part of the record from version 5 on; for older ones it must stay 0 and no
        // bytes may be consumed for it.
        int32_t wantScene;
    };
    const Case cases[] = {
        { 20, 1234, 5678, 0x11223344, true, 1200, 5600, 0x11223344, 2 },
        { 20, 1250, 1299, 0x11223344, true, 1200, 1300, 0x11223344, 2 }, // end rounds onto the start
        { 20, 3000, 2000, 0x11223344, true, 3000, 3100, 0x11223344, 2 }, // end before start
        { 5, 100, 900, 0x11223344, true, 100, 900, 0x11223344, 2 },
        { 4, 100, 900, 0x11223344, false, 100, 900, 0x11223344, 0 }, // no scene field yet
        { 1, 100, 900, 0x00FF0000, false, 100, 900, 0xFF0000FF, 0 }, // old colour layout: blue, opaque
        { 1, 100, 900, 0x800000FF, false, 100, 900, 0x0000FF7F, 0 }, // red, half transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " start " << c.start);
        Bytes bytes = shapCommonRecord(c.start, c.end, c.colour, c.colour, c.colour, c.hasScene ? 2 : -1);
        put32(bytes, 0xCAFEF00D); // the next field of the kind
        Archive ar = Archive::forReading(bytes);
        Shap shap(0, 0);
        shap.Serialize(ar, c.version);
        EXPECT_EQ(shap.startTime, c.wantStart);
        EXPECT_EQ(shap.endTime, c.wantEnd);
        EXPECT_EQ(shap.fillColor, c.wantColour);
        EXPECT_EQ(shap.lineColor, c.wantColour);
        EXPECT_EQ(shap.textColor, c.wantColour);
        EXPECT_EQ(shap.scene, c.wantScene);
        EXPECT_EQ(shap.x2, 30);
        EXPECT_EQ(ar.readUInt32(), 0xCAFEF00Du) << "the record must end where the kind's fields begin";
    }
}

TEST(ShapRecord, WritesEveryFieldWithRoundedTimesAndRereadsByteIdentical)
{
    Shap shap(1234, 5678);
    shap.type = SHAP_RECT;
    shap.fillColor = 0x11223344;
    shap.lineColor = 0x55667788;
    shap.textColor = 0x99AABBCC;
    shap.lineWidth = 3;
    shap.x1 = 1;
    shap.y1 = 2;
    shap.x2 = 30;
    shap.y2 = 40;
    shap.scene = SCENE_LOADING;
    const Bytes bytes = storeRecord(shap);
    // Written out separately from shapCommonRecord, so the writer is checked against literal
    // values. The last 1 is SCENE_LOADING.
    Bytes want { 10 };
    for (uint32_t v :
        { 1200u, 5600u, 0x11223344u, 0x55667788u, 0x99AABBCCu, 3u, 1u, 2u, 30u, 40u, 1u, 0u, 1u })
        put32(want, v);
    EXPECT_EQ(bytes, want);

    Archive ar = Archive::forReading(bytes);
    Shap back(0, 0);
    back.type = SHAP_RECT; // the reader makes objects of the kind its code names
    back.Serialize(ar, 20);
    // Reading already rounded times must not change them again, or a file would drift with every
    // load and save.
    EXPECT_EQ(storeRecord(back), bytes);
}

TEST(ShapRecord, ShortRecordThrows)
{
    Bytes bytes = shapCommonRecord(0, 100, 0, 0, 0, 0);
    // Thirty bytes end one byte into the eighth 32-bit field, so the reader runs out in the middle
    // of a value.
    bytes.resize(30);
    Archive ar = Archive::forReading(bytes);
    Shap shap(0, 0);
    EXPECT_THROW(shap.Serialize(ar, 20), ArchiveException);
}

TEST(ShapGeometry, ViewCoordinatesCutTowardZero)
{
    Shap shap(0, 0);
    shap.x1 = shap.y1 = 101;
    shap.x2 = shap.y2 = 201;
    // At 50 percent, 101 becomes 50 and 201 becomes 100, and the offset of 16 is added after the
    // cut. GetBounds is the same rectangle grown by 10 on every side.
    EXPECT_EQ(shap.ViewRect(16, 16, 50), (Rect { 66, 66, 116, 116 }));
    EXPECT_EQ(shap.GetBounds(16, 16, 50), (Rect { 56, 56, 126, 126 }));
    // -1.5 becomes -1; rounding down would give -2 and shift shapes left of the origin by a pixel.
    EXPECT_EQ(Shap::ToView(0, -3, 50), -1);
}

TEST(ShapGeometry, HitTestExcludesRightAndBottomEdges)
{
    Shap shap(0, 0);
    shap.x1 = 10;
    shap.y1 = 20;
    shap.x2 = 30;
    shap.y2 = 40;
    struct Case {
        int x, y;
        bool hit;
    };
    // The point 29,39 is the last one inside; 30,25 and 15,40 lie exactly on the right and bottom
    // edges and miss.
    for (const Case c : { Case { 10, 20, true }, Case { 29, 39, true }, Case { 30, 25, false },
             Case { 15, 40, false }, Case { 9, 25, false } })
        EXPECT_EQ(shap.HitTest(c.x, c.y, 0, 0, 100), c.hit) << c.x << "," << c.y;
}

TEST(ShapGeometry, HandlesFollowTheCornerOnScreen)
{
    struct Case {
        int x1, y1, x2, y2; // model corners
        int px, py; // point pressed
        // The handle is a place on screen: 0 to 3 are the corners, 4 to 7 the top, bottom, left
        // and right middles, and 8 means none. The code names the model coordinates behind it, so
        // the two differ once a shape is stored flipped. With x1 = 200 and x2 = 100, the left
        // handle is 6 but the code is 7, which drives x2.
        int handle, code;
    };
    // A rectangle 100..200 × 100..200 on screen, stored in each of four directions.
    const Case cases[] = {
        { 100, 100, 200, 200, 96, 96, 0, 0 },
        { 200, 200, 100, 100, 96, 96, 0, 3 }, // flipped both ways: the top-left handle drives x2, y2
        { 200, 100, 100, 200, 96, 96, 0, 1 }, // flipped in x only
        { 100, 200, 200, 100, 96, 96, 0, 2 }, { 100, 100, 200, 200, 201, 96, 1, 1 },
        { 100, 100, 200, 200, 96, 201, 2, 2 }, { 100, 100, 200, 200, 205, 205, 3, 3 },
        { 100, 100, 200, 200, 147, 94, 4, 4 }, { 100, 200, 200, 100, 147, 94, 4, 5 },
        { 100, 100, 200, 200, 147, 200, 5, 5 }, { 100, 100, 200, 200, 94, 147, 6, 6 },
        { 200, 100, 100, 200, 94, 147, 6, 7 }, { 100, 100, 200, 200, 200, 147, 7, 7 },
        { 100, 100, 200, 200, 150, 150, 8, 8 }, // inside: no handle
        { 100, 100, 200, 200, 206, 206, 8, 8 }, // just past the bottom-right square
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << c.px << "," << c.py);
        Shap shap(0, 0);
        shap.x1 = c.x1;
        shap.y1 = c.y1;
        shap.x2 = c.x2;
        shap.y2 = c.y2;
        // A miss also has to store 8 in both fields, or a later drag would go on with the handle
        // of an earlier press.
        EXPECT_EQ(shap.HitHandle(c.px, c.py, 0, 0, 100), c.handle != 8);
        EXPECT_EQ(shap.handleIndex, c.handle);
        EXPECT_EQ(shap.dragCode, c.code);
    }
}

TEST(ShapGeometry, DragHandleSetsTheNamedCoordinates)
{
    struct Case {
        int code;
        std::array<int, 4> want; // x1, y1, x2, y2 after dragging to (7, 9)
        bool result;
    };
    const Case cases[] = {
        { 0, { 7, 9, 30, 40 }, true },
        { 1, { 10, 9, 7, 40 }, true },
        { 2, { 7, 20, 30, 9 }, true },
        { 3, { 10, 20, 7, 9 }, true },
        { 4, { 10, 9, 30, 40 }, true },
        { 5, { 10, 20, 30, 9 }, true },
        { 6, { 7, 20, 30, 40 }, true },
        { 7, { 10, 20, 7, 40 }, true },
        { 8, { 10, 20, 30, 40 }, false },
    };
    for (const Case& c : cases) {
        Shap shap(0, 0);
        shap.x1 = 10;
        shap.y1 = 20;
        shap.x2 = 30;
        shap.y2 = 40;
        // Set directly instead of through HitHandle. Codes 0 to 3 set an x and a y, 4 to 7 a
        // single coordinate, and 8 changes nothing and returns false. Corners may cross: code 3
        // leaves x2 = 7 to the left of x1 = 10, which is the flipped state covered above.
        shap.dragCode = c.code;
        EXPECT_EQ(shap.DragHandle(7, 9), c.result);
        EXPECT_EQ((std::array<int, 4> { shap.x1, shap.y1, shap.x2, shap.y2 }), c.want) << "code " << c.code;
    }
}

TEST(ShapGeometry, SnapshotAndMove)
{
    Shap shap(0, 0);
    // Without a snapshot there is nothing to compare with, and the answer must be "changed" even
    // though no coordinate has been touched.
    EXPECT_FALSE(shap.IsUnchanged());
    shap.TakeSnapshot();
    EXPECT_TRUE(shap.IsUnchanged());
    EXPECT_EQ(shap.Move(5, -3), 5);
    EXPECT_EQ(
        (std::array<int, 4> { shap.x1, shap.y1, shap.x2, shap.y2 }), (std::array<int, 4> { 5, -3, 5, -3 }));
    EXPECT_FALSE(shap.IsUnchanged());
}

TEST(ShapGeometry, CloneCopiesEverythingButTheSnapshot)
{
    Shap shap(300, 900);
    shap.type = SHAP_ELLIPS;
    shap.x2 = 17;
    shap.outlineX2 = 5;
    shap.mark = 1;
    shap.dragCode = 3;
    // Taken before cloning, so that finding kNoSnapshot in the copy shows it was left out and not
    // just absent from both.
    shap.TakeSnapshot();
    const auto copy = shap.Clone();
    EXPECT_EQ(copy->type, SHAP_ELLIPS);
    EXPECT_EQ(copy->startTime, 300);
    EXPECT_EQ(copy->endTime, 900);
    EXPECT_EQ(copy->x2, 17);
    EXPECT_EQ(copy->outlineX2, 5);
    EXPECT_EQ(copy->mark, 1);
    EXPECT_EQ(copy->dragCode, 3);
    EXPECT_EQ(copy->snapshot[0], Shap::kNoSnapshot);
}

// Counts the pixels of a 24-bit bitmap that are not black.
int litPixels(const Dib& dib)
{
    int n = 0;
    for (int y = 0; y < dib.height(); ++y)
        for (int x = 0; x < dib.width(); ++x)
            n += dib.pixel(x, y) != 0;
    return n;
}

TEST(ShapDrawing, HandlesAndDottedFocusFrame)
{
    // The bitmap starts out black, so an inverted pixel reads as white and untouched ones as 0.
    auto dib = Dib::create(60, 60, 24);
    Canvas canvas(*dib);
    Shap shap(0, 0);
    shap.x1 = 20;
    shap.y1 = 20;
    shap.x2 = 40;
    shap.y2 = 40;
    shap.DrawHandles(canvas, 0, 0, 100);
    // Drawing the handles also records the corner in view coordinates, the state that outline
    // drawing relies on to erase its last frame.
    EXPECT_EQ(shap.outlineX2, 40);
    const uint32_t highlight = 0x0078D7; // as pixel(): 0x00RRGGBB
    EXPECT_EQ(dib->pixel(14, 14), highlight); // top-left handle square
    EXPECT_EQ(dib->pixel(45, 45), highlight); // bottom-right
    EXPECT_EQ(dib->pixel(27, 14), highlight); // top middle: M = 20 + (20 - 6) / 2 = 27
    EXPECT_EQ(dib->pixel(26, 14), 0u);
    // The focus frame, 3 pixels outside, inverted on every other pixel.
    EXPECT_EQ(dib->pixel(21, 17), 0xFFFFFFu);
    EXPECT_EQ(dib->pixel(22, 17), 0u);
    EXPECT_EQ(dib->pixel(23, 17), 0xFFFFFFu);
    // The middle of the shape stays black: handles and frame are drawn around it, not over it.
    EXPECT_EQ(dib->pixel(30, 30), 0u);
}

class OutlineShap : public Shap {
public:
    OutlineShap()
        : Shap(0, 0)
    {
    }
    // Reacts to outline mode alone, so whatever appears on the bitmap comes from
    // DrawOutlineFeedback.
    void Draw(Canvas& canvas, int ox, int oy, int zoom, int mode, int32_t) override
    {
        if (mode == DRAW_OUTLINE)
            DrawOutlineFeedback(canvas, ox, oy, zoom);
    }
};

TEST(ShapDrawing, OutlineModeErasesThePreviousOutline)
{
    auto dib = Dib::create(80, 80, 24);
    auto fresh = Dib::create(80, 80, 24);
    Canvas canvas(*dib), reference(*fresh);
    OutlineShap shap;
    shap.x1 = 10;
    shap.y1 = 10;
    shap.x2 = 30;
    shap.y2 = 30;
    shap.Draw(canvas, 0, 0, 100, DRAW_OUTLINE, 0);
    EXPECT_GT(litPixels(*dib), 0);
    shap.Move(20, 25);
    shap.Draw(canvas, 0, 0, 100, DRAW_OUTLINE, 0);
    // A fresh shape at the moved position, 10 + 20 = 30 and 10 + 25 = 35, drawn once on a clean
    // bitmap. The two bitmaps match only if the second outline removed every pixel of the first.
    OutlineShap only;
    only.x1 = 30;
    only.y1 = 35;
    only.x2 = 50;
    only.y2 = 55;
    only.Draw(reference, 0, 0, 100, DRAW_OUTLINE, 0);
    EXPECT_EQ(*dib, *fresh);

    // After EndDrag nothing is recorded: the next outline erases nothing.
    EXPECT_FALSE(shap.EndDrag());
    // The outline inverts pixels, so drawing it again in the same place turns the existing one
    // black. If the old position were still recorded, erasing and drawing would cancel out and
    // leave the outline lit.
    shap.Draw(canvas, 0, 0, 100, DRAW_OUTLINE, 0);
    EXPECT_EQ(litPixels(*dib), 0);
}

TEST(ObjectProfile, FontDefaultsAndKeys)
{
    // The profile and the services have to be in place before the first LoadFontProfile, which
    // reads stored keys from one and the translated default face from the other.
    kvtest::ScopedProfile scoped;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    services.setTranslation("Arial", "Liberation Sans");

    // Nothing is stored under this prefix, so the default applies: Arial passed through the
    // translation, at 12 points, given as 120 tenths.
    const LogFont none = LoadFontProfile("text");
    EXPECT_EQ(none.faceName(), "Liberation Sans");
    EXPECT_EQ(none.lfHeight, LogFont::pointFont(120, "x").lfHeight);

    LogFont font;
    font.lfHeight = -20;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 238;
    font.setFaceName("DejaVu Serif");
    SaveFontProfile("dim", font);
    // Keys are the prefix, _f and the field name. The fallback of 0 differs from the values saved,
    // so a missing key would show.
    EXPECT_EQ(scoped.profile().GetProfileInt("config", "dim_fHeight", 0), -20);
    EXPECT_EQ(scoped.profile().GetProfileInt("config", "dim_fWeight", 0), 700);
    EXPECT_EQ(scoped.profile().GetProfileInt("config", "dim_fCharSet", 0), 238);
    EXPECT_EQ(scoped.profile().GetProfileString("config", "dim_fName", ""), "DejaVu Serif");
    EXPECT_EQ(LoadFontProfile("dim"), font);

    // A stored width alone counts as a stored font.
    scoped.profile().WriteProfileInt("config", "edit_fWidth", 8);
    // Once any key counts as stored, the missing fields take plain defaults: height 0 and the
    // untranslated Arial instead of the translated face used above.
    const LogFont widthOnly = LoadFontProfile("edit");
    EXPECT_EQ(widthOnly.lfHeight, 0);
    EXPECT_EQ(widthOnly.lfWidth, 8);
    EXPECT_EQ(widthOnly.faceName(), "Arial");

    // A name of 32 characters is too long for a face name and is dropped in favour of Arial, not
    // shortened.
    scoped.profile().WriteProfileString("config", "edit_fName", std::string(32, 'x'));
    EXPECT_EQ(LoadFontProfile("edit").faceName(), "Arial");
}

TEST(StdStringRecord, RoundTripAndDamage)
{
    Archive out = Archive::forWriting();
    WriteStdString(out, "skin.dim");
    const Bytes bytes = out.takeBytes();
    // A four-byte length followed by the characters, with no terminator.
    EXPECT_EQ(bytes.size(), 4u + 8u);
    EXPECT_EQ(bytes[0], 8);
    Archive in = Archive::forReading(bytes);
    EXPECT_EQ(ReadStdString(in), "skin.dim");

    // A length of 9 with one byte behind it, the largest possible length with nothing behind it,
    // and a length field cut off after two bytes.
    for (const Bytes& bad : { Bytes { 9, 0, 0, 0, 'a' }, Bytes { 0xFF, 0xFF, 0xFF, 0xFF }, Bytes { 1, 0 } }) {
        Archive ar = Archive::forReading(bad);
        EXPECT_THROW(ReadStdString(ar), ArchiveException);
    }
}

class FixedAdvances : public SwfGlyphAdvances {
public:
    int32_t GlyphAdvance(char32_t code) const override
    {
        // Different advances for é and € make the sum reveal which character the text was decoded
        // to.
        return code == U'é' ? 600 : code == U'€' ? 700 : 500;
    }
};

TEST(TextWidth, SumsAdvancesPerCharacter)
{
    FixedAdvances font;
    EXPECT_EQ(MeasureTextWidth("", font, 240), 0);
    // The width is the sum of advances times the height, divided by 20: 1000 * 240 / 20 = 12000.
    // At height 20, as below, it equals the plain sum.
    EXPECT_EQ(MeasureTextWidth("ab", font, 240), 2 * 500 * 240 / 20);
    EXPECT_EQ(MeasureTextWidth("\xC3\xA9", font, 20), 600); // one two-byte character
    // A lone 0x80 is not valid UTF-8. It is taken as €, its meaning in Windows-1252, and must not
    // swallow the z after it.
    EXPECT_EQ(MeasureTextWidth("\x80z", font, 20), 700 + 500); // a stray legacy byte is one character
}

} // namespace
} // namespace kv
