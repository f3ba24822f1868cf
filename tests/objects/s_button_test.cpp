// Buttons: the record, the wizard's round trip, and the exported button's
// states and actions as the tests' own SWF reader sees them.
#include "objects/s_button.h"

#include "core/document/glimpser.h"
#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/s_image_item.h"
#include "objects/shap_list.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"
#include "swf/hf/hf_stage.h"

#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kv {
namespace {

using kvtest::eventRecord;

using kvtest::Bytes;

class Buttons : public ::testing::Test {
protected:
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;

    static void Box(SButton& b, int x1, int y1, int x2, int y2)
    {
        b.x1 = x1, b.y1 = y1, b.x2 = x2, b.y2 = y2;
    }
    // The only button of the movie, and the ids of its records by state bit.
    const kvtest::SwfButton& OnlyButton(const kvtest::SwfFile& file)
    {
        const auto buttons = file.all<kvtest::SwfButton>();
        EXPECT_EQ(buttons.size(), 1u);
        static kvtest::SwfButton none;
        return buttons.empty() ? none : *buttons[0];
    }
};

TEST_F(Buttons, RecordRoundTripsByteForByte)
{
    SButton button(1000, 5000);
    Box(button, 10, 20, 110, 44);
    button.caption = "Go \xE2\x86\x92";
    button.faceKind = BUTTON_STYLE;
    button.faceNames = { "button3_0.tga", "button3_1.tga", "button3_2.tga", "" };
    button.overTextColor = 0x11223344;
    button.downTextColor = 0x55667788;
    button.overFaceColor = 0x99AABBCC;
    button.downFaceColor = 0xDDEEFF00;
    button.overLineColor = 0x01020304;
    button.downLineColor = 0x05060708;
    button.shadowColor = 0x80808080;
    button.offsetX = -2;
    button.offsetY = 3;
    button.font = LogFont::pointFont(100, "DejaVu Sans");
    button.actions.keyCode = 65;
    button.actions.mouseTrigger = 2;
    button.actions.events.push_back(eventRecord(EVENT_IF, 0, "yes", "answer"));
    button.actions.events.push_back(eventRecord(EVENT_GETURL, 0, "http://x/", "", "_blank"));
    button.actions.events.push_back(eventRecord(EVENT_ENDIF));
    button.actions.events.push_back(eventRecord(EVENT_GOTOFRAME, 42));

    const Bytes bytes = kvtest::storeRecord(button);
    uint64_t left = 99;
    const auto read = kvtest::loadRecord<SButton>(bytes, 20, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(read->caption, button.caption);
    EXPECT_EQ(read->faceNames, button.faceNames);
    EXPECT_EQ(read->actions.keyCode, 65);
    EXPECT_EQ(read->actions.mouseTrigger, 2);
    ASSERT_EQ(read->actions.events.size(), 4u);
    EXPECT_EQ(read->actions.events[1]->text3, "_blank");
    EXPECT_EQ(kvtest::storeRecord(*read), bytes);
    EXPECT_EQ(kvtest::storeRecord(*button.Clone()), bytes);
}

// What older project versions lack: the shadow colour before 2, key code,
// trigger and the actions' second text before 7, their third text before 20.
TEST_F(Buttons, OlderRecordsKeepTheDefaultsOfWhatTheyLack)
{
    SButton button(0, 1000);
    button.caption = "Old";
    button.actions.keyCode = 9;
    button.actions.mouseTrigger = 0;
    button.actions.events.push_back(eventRecord(EVENT_SET, 0, "1", "var", "third"));
    button.shadowColor = 0x10203040;

    struct Case {
        int version;
        bool shadow, trigger, second, third;
    };
    for (const Case c : { Case { 1, false, false, false, false }, Case { 6, true, false, false, false },
             Case { 19, true, true, true, false }, Case { 20, true, true, true, true } }) {
        SCOPED_TRACE(c.version);
        // Write what that version holds: a current record with the fields it
        // lacks left out is what the old program wrote.
        Archive base = Archive::forWriting();
        button.Shap::Serialize(base, c.version);
        Bytes bytes = base.takeBytes();
        if (c.version < 5)
            bytes.resize(bytes.size() - 4); // no scene yet
        Archive ar = Archive::forWriting();
        ar.io(button.caption);
        for (auto& n : button.faceNames)
            ar.io(n);
        for (uint32_t v : { button.overTextColor, button.downTextColor, button.overFaceColor,
                 button.downFaceColor, button.overLineColor, button.downLineColor })
            ar.io(v);
        if (c.shadow)
            ar.io(button.shadowColor);
        ar.io(button.faceKind);
        if (c.trigger) {
            ar.io(button.actions.keyCode);
            ar.io(button.actions.mouseTrigger);
        }
        ar.io(button.offsetX);
        ar.io(button.offsetY);
        LogFont lf = *button.font;
        lf.serialize(ar);
        ar.writeInt32(1);
        SEvent& e = *button.actions.events[0];
        ar.io(e.kind);
        ar.io(e.value);
        ar.io(e.text1);
        if (c.second)
            ar.io(e.text2);
        if (c.third)
            ar.io(e.text3);
        uint64_t left = 99;
        const Bytes rest = ar.takeBytes();
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        const auto read = kvtest::loadRecord<SButton>(bytes, c.version, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(read->shadowColor, c.shadow ? 0x10203040u : SButton::kNoColor);
        EXPECT_EQ(read->actions.keyCode, c.trigger ? 9 : 0);
        EXPECT_EQ(read->actions.mouseTrigger, c.trigger ? 0 : 1);
        EXPECT_EQ(read->actions.events.at(0)->text2, c.second ? "var" : "");
        EXPECT_EQ(read->actions.events.at(0)->text3, c.third ? "third" : "");
    }
}

TEST_F(Buttons, DamagedRecordsAreRefused)
{
    SButton button(0, 1000);
    button.actions.events.push_back(eventRecord(EVENT_PLAY));
    Bytes bytes = kvtest::storeRecord(button);
    // The action count: a huge one, and the record cut inside the action.
    Bytes huge = bytes;
    const size_t countAt = bytes.size() - (1 + 4 + 3 * 1) - 4;
    huge[countAt] = 0xFF, huge[countAt + 1] = 0xFF, huge[countAt + 2] = 0xFF, huge[countAt + 3] = 0x7F;
    EXPECT_THROW(kvtest::loadRecord<SButton>(huge, 20), ArchiveException);
    Bytes cut(bytes.begin(), bytes.end() - 3);
    EXPECT_THROW(kvtest::loadRecord<SButton>(cut, 20), ArchiveException);
    // A count of 0 (or below) ends the record after it.
    Bytes none = bytes;
    none.resize(countAt + 4);
    none[countAt] = 0, none[countAt + 1] = 0, none[countAt + 2] = 0, none[countAt + 3] = 0x80;
    uint64_t left = 99;
    EXPECT_TRUE(kvtest::loadRecord<SButton>(none, 20, &left)->actions.events.empty());
    EXPECT_EQ(left, 0u);
}

// The wizard works on a copy: cancel leaves the button alone, Finish takes
// the copy's values and stores them as the defaults of the next button.
class ScriptedWizard : public ObjectDialogs {
public:
    std::function<bool(SButton&)> run;
    bool RunButtonWizard(SButton& copy) override { return run(copy); }
};

TEST_F(Buttons, WizardEditsACopy)
{
    SButton button(0, 1000);
    button.caption = "Before";
    button.actions.events.push_back(eventRecord(EVENT_STOP));
    ScriptedWizard wizard;
    wizard.run = [](SButton& copy) {
        copy.caption = "After";
        copy.faceKind = BUTTON_ROUNDED;
        copy.overFaceColor = 0x123456FF;
        copy.actions.events.clear();
        copy.actions.events.push_back(eventRecord(EVENT_PLAY));
        return false;
    };
    EXPECT_FALSE(button.Edit(wizard));
    EXPECT_EQ(button.lastEditConfirmed, 0);
    EXPECT_EQ(button.caption, "Before");
    EXPECT_EQ(button.actions.events.at(0)->kind, EVENT_STOP);

    auto run = wizard.run;
    wizard.run = [run](SButton& copy) { return !run(copy); };
    EXPECT_TRUE(button.Edit(wizard));
    EXPECT_EQ(button.lastEditConfirmed, 1);
    EXPECT_EQ(button.caption, "After");
    EXPECT_EQ(button.faceKind, BUTTON_ROUNDED);
    ASSERT_EQ(button.actions.events.size(), 1u);
    EXPECT_EQ(button.actions.events[0]->kind, EVENT_PLAY);

    const SButton next(0, 0);
    EXPECT_EQ(next.faceKind, BUTTON_ROUNDED);
    EXPECT_EQ(next.overFaceColor, 0x123456FFu);
    EXPECT_EQ(next.caption, "");
}

TEST_F(Buttons, SimpleButtonStatesInTheMovie)
{
    SButton button(0, 1000);
    Box(button, 30, 40, 130, 64);
    button.caption = "OK";
    button.lineWidth = 7;
    button.offsetX = 2;
    button.offsetY = 3;
    button.fillColor = 0xFF000080; // blue, half transparent
    HFStage stage;
    EXPECT_EQ(button.AddToMovie(10, 20, stage, nullptr, 4, 0), 1);
    const kvtest::SwfFile file = kvtest::writtenStage(stage, dir);
    ASSERT_TRUE(file.ok());
    const kvtest::SwfButton& b = OnlyButton(file);
    // Face and caption per state; the hit area repeats the Up pair.
    ASSERT_EQ(b.records.size(), 8u);
    const uint8_t stateOrder[] = { 1, 1, 2, 2, 4, 4, 8, 8 };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(b.records[i].states, stateOrder[i]) << i;
    EXPECT_EQ(b.records[6].characterId, b.records[0].characterId);

    auto shapeOf = [&](size_t record) {
        const kvtest::SwfTag* tag = file.definition(b.records[record].characterId);
        return tag ? tag->as<kvtest::SwfShape>() : nullptr;
    };
    const kvtest::SwfShape* up = shapeOf(0);
    const kvtest::SwfShape* down = shapeOf(4);
    ASSERT_TRUE(up && down);
    // A border of 7 pixels goes in as 80 twips; the Down face lies 40 twips
    // right and 60 down of the Up face.
    ASSERT_EQ(up->lineStyles.size(), 1u);
    EXPECT_EQ(up->lineStyles[0].width, 80);
    ASSERT_FALSE(up->fillStyles.empty());
    EXPECT_EQ(up->fillStyles.back().color, (kvtest::SwfRgba { 0, 0, 255, 0x80 }));
    EXPECT_EQ(down->bounds.xMin - up->bounds.xMin, 40);
    EXPECT_EQ(down->bounds.yMin - up->bounds.yMin, 60);
    EXPECT_EQ(up->bounds.xMin, 400);
    EXPECT_EQ(up->bounds.yMin, 400);

    // A new button runs its actions when released.
    ASSERT_EQ(b.actions.size(), 1u);
    EXPECT_EQ(b.actions[0].conditions, 0x0800);
    // Placed in the frame of its start at depth 4, removed one frame after
    // the frame of its end (10 frames a second).
    const auto frames = file.frames();
    ASSERT_EQ(frames.size(), 12u);
    bool placed = false, removed = false;
    for (const auto* tag : frames[0])
        if (const auto* p = tag->as<kvtest::SwfPlace>())
            placed = placed || (p->depth == 4 && p->characterId == b.id);
    for (const auto* tag : frames[11])
        if (const auto* r = tag->as<kvtest::SwfRemove>())
            removed = removed || r->depth == 4;
    EXPECT_TRUE(placed);
    EXPECT_TRUE(removed);
}

TEST_F(Buttons, ActionsInTheMovie)
{
    struct Case {
        const char* what;
        uint16_t trigger;
        double playSpeed;
        uint8_t controlBar;
        uint16_t conditions;
        uint16_t gotoFrame;
    };
    for (const Case c : { Case { "enter", 0, 2.0, 0, 0x0100, 15 }, Case { "press", 2, 2.0, 2, 0x0400, 20 },
             Case { "release", 1, 1.0, 0, 0x0800, 30 } }) {
        SCOPED_TRACE(c.what);
        glimpser doc;
        doc.play_speed = c.playSpeed;
        doc.control_bar_style = c.controlBar;
        SButton button(0, 1000);
        Box(button, 0, 0, 50, 20);
        button.faceKind = BUTTON_INVISIBLE;
        button.actions.mouseTrigger = c.trigger;
        button.actions.keyCode = 13;
        button.actions.events.push_back(eventRecord(EVENT_GOTOFRAME, 30));
        button.actions.events.push_back(eventRecord(EVENT_IF, 0, "yes", "answer"));
        button.actions.events.push_back(eventRecord(EVENT_PLAY));
        button.actions.events.push_back(eventRecord(EVENT_GETURL, 0, "page.h", "", "_blank"));
        button.actions.events.push_back(eventRecord(EVENT_ENDIF));
        button.actions.events.push_back(eventRecord(EVENT_SET, 0, "1", "count"));
        HFStage stage;
        button.AddToMovie(0, 0, stage, &doc, 1, 0);
        const kvtest::SwfFile file = kvtest::writtenStage(stage, dir);
        const kvtest::SwfButton& b = OnlyButton(file);
        ASSERT_EQ(b.actions.size(), 1u);
        EXPECT_EQ(b.actions[0].conditions, c.conditions | (13 << 1));
        const auto& a = b.actions[0].actions;
        ASSERT_GE(a.size(), 1u);
        EXPECT_EQ(a[0].code, 0x81);
        ASSERT_EQ(a[0].data.size(), 2u);
        EXPECT_EQ(a[0].data[0] | (a[0].data[1] << 8), c.gotoFrame);
        // The IF's jump skips Play (1) and Get URL (6 + 6 + 5) and 5 more.
        const auto jump = std::find_if(a.begin(), a.end(), [](const auto& x) { return x.code == 0x99; });
        ASSERT_NE(jump, a.end());
        ASSERT_EQ(jump->data.size(), 2u);
        EXPECT_EQ(int16_t(jump->data[0] | (jump->data[1] << 8)), 23);
        // Set ends the list: push variable and value, SetVariable.
        EXPECT_EQ(a.back().code, 0x1D);
    }
}

// A 64 × 24 style picture with alpha whose three slices have their own colours.
PackedImage StylePicture()
{
    auto s = Surface::make(64, 24, 32, 256, 0, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = s->row(y) + x * 4;
            p[0] = x < 16 ? 255 : 0, p[1] = x >= 16 && x < 48 ? 255 : 0, p[2] = x >= 48 ? 255 : 0, p[3] = 255;
        }
    return lossless_encode(*s, PACK_ZLIB);
}

TEST_F(Buttons, StyleButtonSlicesInTheMovie)
{
    ShapList container;
    auto item = std::make_unique<SImageItem>();
    item->name = "style.tga";
    item->packedImage = StylePicture();
    ASSERT_FALSE(item->packedImage.empty());
    SImageItem* face = item.get();
    container.images.push_back(std::move(item));

    SButton button(0, 1000);
    Box(button, 0, 0, 200, 48);
    button.faceKind = BUTTON_STYLE;
    button.caption = "Next";
    {
        // Without its faces a special button adds nothing.
        HFStage stage;
        EXPECT_EQ(button.AddToMovie(0, 0, stage, nullptr, 1, 0), 1);
        EXPECT_TRUE(kvtest::writtenStage(stage, dir, "none.swf").all<kvtest::SwfButton>().empty());
    }
    button.faceItems = { face, face, face, nullptr };
    HFStage stage;
    button.AddToMovie(0, 0, stage, nullptr, 1, 0);
    const kvtest::SwfFile file = kvtest::writtenStage(stage, dir);
    ASSERT_TRUE(file.ok());
    const kvtest::SwfButton& b = OnlyButton(file);
    // Caption, shadow and three slices per state, the caption on top; the
    // hit area is the Up set again.
    ASSERT_EQ(b.records.size(), 20u);
    EXPECT_EQ(b.records[0].depth, 5);
    EXPECT_EQ(b.records[4].depth, 1);
    // The caps keep the picture's aspect: 48 pixels high gives scale 2.
    const kvtest::SwfMatrix left = b.records[2].matrix;
    const kvtest::SwfMatrix right = b.records[4].matrix;
    EXPECT_EQ(left.scaleX, 0x20000);
    EXPECT_EQ(left.scaleY, 0x20000);
    EXPECT_EQ(right.scaleX, 0x20000);
    EXPECT_EQ(right.translateX, 200 * 20 - 640 - 2);

    // A face picture smaller than the slices it is cut into gives no button.
    auto small = Surface::make(20, 10, 32, 80, 0, 0xFF0000, 0xFF00, 0xFF);
    face->packedImage = lossless_encode(*small, PACK_ZLIB);
    HFStage again;
    button.AddToMovie(0, 0, again, nullptr, 1, 0);
    EXPECT_TRUE(kvtest::writtenStage(again, dir, "small.swf").all<kvtest::SwfButton>().empty());
    button.faceItems = {};
}

} // namespace
} // namespace kv
