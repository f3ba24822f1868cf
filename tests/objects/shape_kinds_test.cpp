// Rectangles, control-bar rectangles, loading bars, lines and ellipses: their
// records across the file versions, their copies, their profile defaults and
// what their Edit gives the dialogs and takes back.
#include "objects/object_dialogs.h"
#include "objects/s_ellips.h"
#include "objects/s_fc.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "objects/shap_kind_registry.h"
#include "platform/archive.h"
#include "platform/profile.h"
#include "support/scoped_profile.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;
using kvtest::wavefile::put32;

// The colour values every case stores: a half-transparent fill, an opaque
// line and a text colour, as the objects hold them (colour << 8 | alpha).
constexpr uint32_t kFill = 0x3366CC80, kLine = 0x11223344, kText = 0x000000FF;

// A common record as a program of `version` wrote it: before version 5 it
// has no scene; version 1 stored colours as 0x00BBGGRR with the transparency
// (255 − alpha) in the top byte.
Bytes kindCommonRecord(uint8_t kind, int version)
{
    auto stored = [&](uint32_t v) { return version == 1 ? (v >> 8) | ((255u - (v & 0xFF)) << 24) : v; };
    Bytes out { kind };
    put32(out, 1200); // start
    put32(out, 3400); // end
    put32(out, stored(kFill));
    put32(out, stored(kLine));
    put32(out, stored(kText));
    for (int32_t v : { 3, -5, 6, 107, 66, 1, 0 }) // width, x1, y1, x2, y2, visible, streaming
        put32(out, uint32_t(v));
    if (version >= 5)
        put32(out, SCENE_LOADING);
    return out;
}

struct KindCase {
    const char* name;
    uint8_t kind;
    std::vector<int32_t> fields; // after the common record
    // The kind's own fields as read back.
    std::function<std::vector<int32_t>(const Shap&)> read;
};

std::vector<KindCase> kindCases()
{
    auto rect = [](const Shap& o) {
        const auto& r = dynamic_cast<const SRect&>(o);
        return std::vector<int32_t> { r.cornerType, r.cornerRadius };
    };
    auto bar = [](const Shap& o) {
        const auto& r = dynamic_cast<const SRectBar&>(o);
        return std::vector<int32_t> { r.cornerType, r.cornerRadius, int32_t(r.barFillColor),
            int32_t(r.barLineColor), r.barLineWidth };
    };
    auto line = [](const Shap& o) { return std::vector<int32_t> { dynamic_cast<const SLine&>(o).lineType }; };
    auto ellipse = [](const Shap& o) {
        EXPECT_NE(dynamic_cast<const SEllips*>(&o), nullptr);
        return std::vector<int32_t> {};
    };
    return {
        { "square rectangle", SHAP_RECT, { 0, 20 }, rect },
        { "rounded rectangle", SHAP_RECT, { 1, 7 }, rect },
        { "rectangle of an unknown corner type", SHAP_RECT, { 7, 20 }, rect },
        { "control-bar rectangle", SHAP_FC, { 1, 12 }, rect },
        { "loading bar", SHAP_RECTBAR, { 0, 20, int32_t(0xFF0000FF), 0x00FF0080, 2 }, bar },
        { "plain line", SHAP_LINE, { 0 }, line },
        { "line with an arrow", SHAP_LINE, { 1 }, line },
        { "line with two arrows", SHAP_LINE, { 2 }, line },
        { "ellipse", SHAP_ELLIPS, {}, ellipse },
    };
}

// Each kind made by the container's registry reads the record of every file
// version through its gates, and writes it back in the current form byte for
// byte.
TEST(ShapeRecord, EveryKindAndStyleReadsEachVersionAndWritesTheCurrentForm)
{
    for (const KindCase& c : kindCases()) {
        Bytes current = kindCommonRecord(c.kind, 20);
        for (int32_t v : c.fields)
            put32(current, uint32_t(v));
        for (int version : { 1, 4, 5, 19, 20 }) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            Bytes stored = kindCommonRecord(c.kind, version);
            for (int32_t v : c.fields)
                put32(stored, uint32_t(v));

            const ShapKindHooks* hooks = FindShapKind(c.kind);
            ASSERT_NE(hooks, nullptr);
            std::unique_ptr<Shap> object = hooks->create();
            Archive in = Archive::forReading(stored);
            object->Serialize(in, version);
            EXPECT_EQ(in.remaining(), 0u);
            EXPECT_EQ(object->type, c.kind);
            EXPECT_EQ(object->fillColor, kFill);
            EXPECT_EQ(object->lineColor, kLine);
            EXPECT_EQ(object->lineWidth, 3);
            EXPECT_EQ(object->scene, version >= 5 ? SCENE_LOADING : SCENE_MOVIE);
            EXPECT_EQ(c.read(*object), c.fields);

            object->scene = SCENE_LOADING; // as a program of today's version would hold it
            Archive out = Archive::forWriting();
            object->Serialize(out, 20);
            EXPECT_EQ(out.takeBytes(), current);

            // A copy writes the same record.
            Archive copyOut = Archive::forWriting();
            object->Clone()->Serialize(copyOut, 20);
            EXPECT_EQ(copyOut.takeBytes(), current);
        }
    }
}

TEST(ShapeRecord, AShortRecordThrows)
{
    for (const KindCase& c : kindCases()) {
        if (c.fields.empty())
            continue;
        SCOPED_TRACE(c.name);
        Bytes stored = kindCommonRecord(c.kind, 20);
        for (int32_t v : c.fields)
            put32(stored, uint32_t(v));
        stored.pop_back();
        std::unique_ptr<Shap> object = FindShapKind(c.kind)->create();
        Archive in = Archive::forReading(stored);
        EXPECT_THROW(object->Serialize(in, 20), ArchiveException);
    }
}

int configInt(kvtest::ScopedProfile& p, const std::string& key)
{
    return p.profile().GetProfileInt(kProfileConfig, key, -12345);
}

// New objects take the defaults of their kind's prefix; the control-bar
// rectangle and the loading bar those of rectangles.
TEST(ShapeDefaults, NewObjectsTakeTheirKindsProfileValues)
{
    kvtest::ScopedProfile p;
    {
        const SRect rect(0, 1000);
        EXPECT_EQ(rect.fillColor, 0xFFFFFFFFu);
        EXPECT_EQ(rect.lineColor, 0x000000FFu);
        EXPECT_EQ(rect.lineWidth, 1);
        EXPECT_EQ(rect.cornerType, 0);
        EXPECT_EQ(rect.cornerRadius, 20);
        EXPECT_EQ(SLine(0, 0).lineType, 0);
        EXPECT_EQ(SRectBar(0, 0).barFillColor, 0xFF0000FFu);
        EXPECT_EQ(SRectBar(0, 0).barLineWidth, 0);
    }
    const std::map<std::string, int> values { { "rect_fcolor", int(0x11223380) },
        { "rect_lcolor", 0x445566FF }, { "rect_type", 1 }, { "rect_width", 4 }, { "line_fcolor", 0x00FF00FF },
        { "line_lcolor", 0x0000FF40 }, { "line_type", 2 }, { "line_width", 5 },
        { "ellips_fcolor", 0x77777777 }, { "ellips_lcolor", 0x12345678 }, { "ellips_width", 6 } };
    for (const auto& [key, value] : values)
        p.profile().WriteProfileInt(kProfileConfig, key, value);

    const SRect rect(0, 0);
    const SFC controlBar(0, 0);
    for (const SRect* r : { &rect, static_cast<const SRect*>(&controlBar) }) {
        EXPECT_EQ(r->fillColor, 0x11223380u);
        EXPECT_EQ(r->lineColor, 0x445566FFu);
        EXPECT_EQ(r->cornerType, 1);
        EXPECT_EQ(r->lineWidth, 4);
    }
    const SRectBar bar(0, 0);
    EXPECT_EQ(bar.fillColor, 0x11223380u);
    EXPECT_EQ(bar.lineWidth, 4);
    const SLine line(0, 0);
    EXPECT_EQ(line.fillColor, 0x00FF00FFu);
    EXPECT_EQ(line.lineColor, 0x0000FF40u);
    EXPECT_EQ(line.lineType, 2);
    EXPECT_EQ(line.lineWidth, 5);
    const SEllips ellipse(0, 0);
    EXPECT_EQ(ellipse.fillColor, 0x77777777u);
    EXPECT_EQ(ellipse.lineColor, 0x12345678u);
    EXPECT_EQ(ellipse.lineWidth, 6);
}

// Dialogs that record what they were given and answer with set values.
class FakeShapeDialogs : public ObjectDialogs {
public:
    bool confirm = true;
    std::function<void(RectDialogValues&)> rect;
    std::function<void(LineDialogValues&)> line;
    std::function<void(EllipsDialogValues&)> ellipse;
    std::function<void(LoadingBarDialogValues&)> bar;

    bool RunRectDialog(RectDialogValues& v) override { return run(rect, v); }
    bool RunLineDialog(LineDialogValues& v) override { return run(line, v); }
    bool RunEllipsDialog(EllipsDialogValues& v) override { return run(ellipse, v); }
    bool RunLoadingBarDialog(LoadingBarDialogValues& v) override { return run(bar, v); }

private:
    template <class F, class V> bool run(F& f, V& v)
    {
        if (f)
            f(v);
        return confirm;
    }
};

// The dialog sees colours as 0x00BBGGRR with their alphas apart; on OK the
// values come back as colour << 8 | alpha and the kind's defaults are
// written, also when nothing changed; Cancel changes nothing.
TEST(ShapeEdit, ColoursTravelWithTheirAlphasAndOkStoresTheDefaults)
{
    kvtest::ScopedProfile p;
    for (SRect* rect : std::initializer_list<SRect*> { new SRect(0, 0), new SFC(0, 0) }) {
        std::unique_ptr<SRect> owner(rect);
        SCOPED_TRACE(int(rect->type));
        rect->fillColor = 0x3366CC80;
        rect->lineColor = 0x112233FF;
        rect->lineWidth = 3;
        rect->cornerType = 1;
        FakeShapeDialogs dialogs;
        RectDialogValues seen;
        dialogs.rect = [&](RectDialogValues& v) {
            seen = v;
            v.lineWidth = 5; // a change the user cancels
        };
        const int storedBefore = configInt(p, "rect_fcolor");
        dialogs.confirm = false;
        EXPECT_FALSE(rect->Edit(dialogs));
        EXPECT_EQ(seen.fillColour, 0x3366CCu);
        EXPECT_EQ(seen.fillAlpha, 0x80);
        EXPECT_EQ(seen.lineColour, 0x112233u);
        EXPECT_EQ(seen.lineAlpha, 0xFF);
        EXPECT_EQ(seen.lineWidth, 3);
        EXPECT_EQ(seen.cornerType, 1);
        EXPECT_EQ(configInt(p, "rect_fcolor"), storedBefore) << "Cancel writes nothing";
        EXPECT_EQ(rect->lineWidth, 3);

        dialogs.rect = nullptr;
        dialogs.confirm = true; // OK without a change
        EXPECT_TRUE(rect->Edit(dialogs));
        EXPECT_EQ(rect->fillColor, 0x3366CC80u);
        EXPECT_EQ(configInt(p, "rect_fcolor"), int(0x3366CC80));
        EXPECT_EQ(configInt(p, "rect_lcolor"), int(0x112233FF));
        EXPECT_EQ(configInt(p, "rect_type"), 1);
        EXPECT_EQ(configInt(p, "rect_width"), 3);

        dialogs.rect = [](RectDialogValues& v) {
            v.fillColour = 0xABCDEF;
            v.fillAlpha = 7;
            v.cornerType = 0;
            v.lineWidth = 6;
        };
        EXPECT_TRUE(rect->Edit(dialogs));
        EXPECT_EQ(rect->fillColor, 0xABCDEF07u);
        EXPECT_EQ(rect->cornerType, 0);
        EXPECT_EQ(rect->lineWidth, 6);
        EXPECT_EQ(configInt(p, "rect_fcolor"), int(0xABCDEF07));
    }

    SLine line(0, 0);
    line.lineColor = 0x0000FF40;
    FakeShapeDialogs dialogs;
    dialogs.line = [](LineDialogValues& v) {
        EXPECT_EQ(v.lineColour, 0x0000FFu);
        EXPECT_EQ(v.lineAlpha, 0x40);
        v.lineType = 2;
        v.lineWidth = 5;
    };
    EXPECT_TRUE(line.Edit(dialogs));
    EXPECT_EQ(line.lineColor, 0x0000FF40u);
    EXPECT_EQ(line.lineType, 2);
    EXPECT_EQ(configInt(p, "line_type"), 2);
    EXPECT_EQ(configInt(p, "line_width"), 5);
    EXPECT_EQ(configInt(p, "line_lcolor"), 0x0000FF40);

    SEllips ellipse(0, 0);
    ellipse.fillColor = 0x10203080;
    dialogs.ellipse = [](EllipsDialogValues& v) { v.lineWidth = 2; };
    EXPECT_TRUE(ellipse.Edit(dialogs));
    EXPECT_EQ(configInt(p, "ellips_fcolor"), 0x10203080);
    EXPECT_EQ(configInt(p, "ellips_width"), 2);
    EXPECT_EQ(configInt(p, "ellips_type"), -12345);
}

// The loading bar's dialog keeps no alphas: every colour comes back opaque,
// and no default is stored.
TEST(ShapeEdit, LoadingBarColoursComeBackOpaqueWithoutDefaults)
{
    kvtest::ScopedProfile p;
    SRectBar bar(0, 0);
    bar.fillColor = 0x11111110;
    bar.lineColor = 0x22222220;
    bar.barFillColor = 0x33333330;
    bar.barLineColor = 0x44444440;
    bar.lineWidth = 2;
    bar.barLineWidth = 0;
    FakeShapeDialogs dialogs;
    dialogs.bar = [](LoadingBarDialogValues& v) {
        EXPECT_EQ(v.rectFillColour, 0x111111u);
        EXPECT_EQ(v.barLineColour, 0x444444u);
        EXPECT_EQ(v.barLineWidth, 0);
        v.barLineWidth = 3;
        v.barFillColour = 0x00FF00;
    };
    EXPECT_TRUE(bar.Edit(dialogs));
    EXPECT_EQ(bar.fillColor, 0x111111FFu);
    EXPECT_EQ(bar.lineColor, 0x222222FFu);
    EXPECT_EQ(bar.barFillColor, 0x00FF00FFu);
    EXPECT_EQ(bar.barLineColor, 0x444444FFu);
    EXPECT_EQ(bar.barLineWidth, 3);
    EXPECT_EQ(bar.lineWidth, 2);
    for (const char* key : { "rect_fcolor", "rect_lcolor", "rect_type", "rect_width" })
        EXPECT_EQ(configInt(p, key), -12345) << key;
}

} // namespace
} // namespace kv
