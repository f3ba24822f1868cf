#include "swf/hf/hf_button.h"

#include "hf_test_objects.h"
#include "support/swf_display_list.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_movie_split.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kvtest::TestObject;

namespace {

using Faces = std::vector<std::shared_ptr<HFObject>>;

Faces MakeFaces(size_t n)
{
    Faces faces;
    for (size_t i = 0; i < n; ++i)
        faces.push_back(std::make_shared<TestObject>());
    return faces;
}

class HFButtonTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }

    // Writes a movie whose frame 0 holds the button (at depth 3) and reads
    // it back.
    kvtest::SwfFile WriteWithButton(HFButton& button, uint32_t frames = 1)
    {
        HFStage stage;
        button.depth = 3;
        stage.GetFrame(0).AddObject(button);
        stage.GetFrame(frames - 1);
        const auto path = dir / "button.swf";
        EXPECT_TRUE(stage.WriteMovie(path));
        kvtest::SwfFile file = kvtest::readSwfFile(path.string());
        EXPECT_TRUE(file.ok()) << file.problems.front();
        return file;
    }

    kvtest::TempDir dir;
};

// "state:depth:id" for each record of the movie's one button.
std::vector<std::string> Records(const kvtest::SwfFile& file)
{
    std::vector<std::string> out;
    const auto buttons = file.all<kvtest::SwfButton>();
    EXPECT_EQ(buttons.size(), 1u);
    if (buttons.empty())
        return out;
    for (const kvtest::SwfButtonRecord& r : buttons[0]->records)
        out.push_back(
            std::to_string(r.states) + ":" + std::to_string(r.depth) + ":" + std::to_string(r.characterId));
    return out;
}

} // namespace

// Every form writes one record per state object, each showing exactly one
// state, with the form's depths; objects are defined once and never placed.
TEST_F(HFButtonTest, FormsWriteTheirStatesAndDepths)
{
    struct Case {
        const char* form;
        size_t objects; // distinct objects made
        std::function<std::unique_ptr<HFButton>(const Faces&)> make;
        std::vector<std::string> records; // ids: object i is character i + 1
    };
    const Case cases[] = {
        { "four objects", 4,
            [](const Faces& f) { return std::make_unique<HFButton>(f[0], f[1], f[2], f[3]); },
            { "1:1:1", "2:1:2", "4:1:3", "8:1:4" } },
        { "eight objects", 8,
            [](const Faces& f) {
                return std::make_unique<HFButton>(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
            },
            { "1:0:1", "1:1:2", "2:0:3", "2:1:4", "4:0:5", "4:1:6", "8:0:7", "8:1:8" } },
        { "five per state, hit area from the up objects", 15,
            [](const Faces& f) {
                return std::make_unique<HFButton>(Faces(f.begin(), f.begin() + 5),
                    Faces(f.begin() + 5, f.begin() + 10), Faces(f.begin() + 10, f.end()));
            },
            { "1:5:1", "1:4:2", "1:3:3", "1:2:4", "1:1:5", "2:5:6", "2:4:7", "2:3:8", "2:2:9", "2:1:10",
                "4:5:11", "4:4:12", "4:3:13", "4:2:14", "4:1:15", "8:5:1", "8:4:2", "8:3:3", "8:2:4",
                "8:1:5" } },
        // With fewer than five per state every state still has its first
        // object on top.
        { "three per state", 9,
            [](const Faces& f) {
                return std::make_unique<HFButton>(Faces(f.begin(), f.begin() + 3),
                    Faces(f.begin() + 3, f.begin() + 6), Faces(f.begin() + 6, f.end()));
            },
            { "1:3:1", "1:2:2", "1:1:3", "2:3:4", "2:2:5", "2:1:6", "4:3:7", "4:2:8", "4:1:9", "8:3:1",
                "8:2:2", "8:1:3" } },
        // One object shared by every state is defined once.
        { "one object in every state", 1,
            [](const Faces& f) { return std::make_unique<HFButton>(f[0], f[0], f[0], f[0]); },
            { "1:1:1", "2:1:1", "4:1:1", "8:1:1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        ResetCharacterIds();
        const Faces faces = MakeFaces(c.objects);
        auto button = c.make(faces);
        const kvtest::SwfFile file = WriteWithButton(*button);
        EXPECT_EQ(Records(file), c.records);
        EXPECT_EQ(file.tagsWithCode(kvtest::swfcode::DefineBits).size(), c.objects);
        for (const auto& face : faces)
            EXPECT_TRUE(face->defineOnly && face->defined);
        // The button's own id follows its objects'; only the button is placed.
        EXPECT_EQ(button->characterId, int32_t(c.objects + 1));
        EXPECT_EQ(kvtest::swfIdsAfterFrame(file, 1),
            (std::map<uint16_t, uint16_t> { { 3, uint16_t(c.objects + 1) } }));
    }
}

TEST_F(HFButtonTest, RecordsCarryTheObjectsMatrices)
{
    auto up = std::make_shared<TestObject>();
    up->matrix = SWFMatrix(false, 0, 0, false, 0, 0, 200, -100);
    auto down = std::make_shared<TestObject>();
    down->matrix = SWFMatrix(true, 2 * 65536, 65536, false, 0, 0, 0, 40);
    HFButton button(up, up, down, up);
    const kvtest::SwfFile file = WriteWithButton(button);
    const kvtest::SwfButton& b = *file.all<kvtest::SwfButton>().at(0);
    ASSERT_EQ(b.records.size(), 4u);
    EXPECT_EQ(b.records[0].matrix.translateX, 200);
    EXPECT_EQ(b.records[0].matrix.translateY, -100);
    EXPECT_TRUE(b.records[2].matrix.hasScale);
    EXPECT_EQ(b.records[2].matrix.scaleX, 2 * 65536);
    EXPECT_EQ(b.records[2].matrix.translateY, 40);
    for (const auto& record : b.records)
        EXPECT_FALSE(record.cxform->hasAdd || record.cxform->hasMult);
}

// The condition collects the transitions of every action and the key; the
// actions' records follow one another in the one entry.
TEST_F(HFButtonTest, ActionsAndKeyFormOneCondition)
{
    const Faces f = MakeFaces(4);
    HFButton button(f[0], f[1], f[2], f[3]);
    HFActionGoToFrame go(4);
    HFActionPlay play;
    button.AddAction(go, 6);
    button.AddAction(play, 6);
    button.SetTransition(9);
    button.SetTransition(0); // ignored
    button.SetTransition(10); // ignored
    button.SetKeyPress(32);
    const kvtest::SwfFile file = WriteWithButton(button);
    const kvtest::SwfButton& b = *file.all<kvtest::SwfButton>().at(0);
    ASSERT_EQ(b.actions.size(), 1u);
    // OverDownToOverUp, IdleToOverUp, key 32.
    EXPECT_EQ(b.actions[0].conditions, 0x0800 | 0x0100 | 32 << 1);
    ASSERT_EQ(b.actions[0].actions.size(), 2u);
    EXPECT_EQ(b.actions[0].actions[0].code, 0x81);
    EXPECT_EQ(b.actions[0].actions[0].data, (std::vector<uint8_t> { 4, 0 }));
    EXPECT_EQ(b.actions[0].actions[1].code, 0x06);
}

TEST_F(HFButtonTest, ButtonWithoutActionsStillHasItsEntry)
{
    const Faces f = MakeFaces(4);
    HFButton button(f[0], f[1], f[2], f[3]);
    const kvtest::SwfFile file = WriteWithButton(button);
    const kvtest::SwfButton& b = *file.all<kvtest::SwfButton>().at(0);
    ASSERT_EQ(b.actions.size(), 1u);
    EXPECT_EQ(b.actions[0].conditions, 0);
    EXPECT_TRUE(b.actions[0].actions.empty());
}

// A second addition places the button again without defining it twice.
TEST_F(HFButtonTest, AddedAgainOnlyPlacesAgain)
{
    const Faces f = MakeFaces(4);
    HFButton button(f[0], f[1], f[2], f[3]);
    button.depth = 2;
    HFStage stage;
    stage.GetFrame(0).AddObject(button);
    stage.GetFrame(1).RemoveObject(button);
    stage.GetFrame(2).AddObject(button);
    const auto path = dir / "again.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfFile file = kvtest::readSwfFile(path.string());
    ASSERT_TRUE(file.ok()) << file.problems.front();
    EXPECT_EQ(file.all<kvtest::SwfButton>().size(), 1u);
    EXPECT_EQ(file.tagsWithCode(kvtest::swfcode::DefineBits).size(), 4u);
    EXPECT_EQ(file.tagsWithCode(kvtest::swfcode::PlaceObject2).size(), 2u);
    EXPECT_EQ(kvtest::swfIdsAfterFrame(file, 3), (std::map<uint16_t, uint16_t> { { 2, 5 } }));
}

TEST_F(HFButtonTest, MissingOrUnevenObjectsAreRefused)
{
    const Faces f = MakeFaces(6);
    EXPECT_THROW(HFButton(f[0], nullptr, f[1], f[2]), SWFError);
    EXPECT_THROW(HFButton(f[0], f[1], f[2], f[3], f[4], f[5], f[0], nullptr), SWFError);
    EXPECT_THROW(HFButton(Faces {}, Faces {}, Faces {}), SWFError);
    EXPECT_THROW(HFButton(Faces { f[0], f[1] }, Faces { f[2] }, Faces { f[3], f[4] }), SWFError);
    EXPECT_THROW(HFButton(MakeFaces(6), MakeFaces(6), MakeFaces(6)), SWFError);
    EXPECT_THROW(HFButton(Faces { f[0] }, Faces { f[1] }, Faces { nullptr }), SWFError);
}

// An object that defines no character cannot be a state.
TEST_F(HFButtonTest, StateWithoutCharacterIsRefused)
{
    class Nothing : public HFObject {
    public:
        void AddToFrame(HFStageFrame&, HFStage&) override { }
    };
    const Faces f = MakeFaces(3);
    HFButton button(f[0], f[1], f[2], std::make_shared<Nothing>());
    HFStage stage;
    EXPECT_THROW(stage.GetFrame(0).AddObject(button), SWFError);
}

// In a movie long enough to be split, the button's go-to is rewritten like a
// frame script's: it reaches the main timeline's frame that shows the clip
// holding the target and sends that clip to the frame.
TEST_F(HFButtonTest, SplitMovieRewritesTheButtonsGoto)
{
    const Faces f = MakeFaces(4);
    HFButton button(f[0], f[1], f[2], f[3]);
    HFActionGoToFrame go(900);
    button.AddAction(go, 6);
    const kvtest::SwfFile file = WriteWithButton(button, 16000);
    ASSERT_EQ(ClipLength(), 400);
    const auto buttons = file.all<kvtest::SwfButton>();
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_EQ(buttons[0]->actions.size(), 1u);
    const auto& a = buttons[0]->actions[0].actions;
    ASSERT_EQ(a.size(), 12u);
    auto pushed = [&](size_t i) { return std::string(a[i].data.begin() + 1, a[i].data.end() - 1); };
    EXPECT_EQ(a[0].code, 0x8B); // SetTarget "/": the go-to acts on the main timeline
    EXPECT_EQ(std::string(a[0].data.begin(), a[0].data.end() - 1), "/");
    ASSERT_EQ(a[1].code, 0x81);
    EXPECT_EQ(a[2].code, 0x04); // NextFrame
    ASSERT_EQ(a[3].code, 0x96);
    EXPECT_EQ(a[3].data, (std::vector<uint8_t> { 7, 101, 0, 0, 0 })); // frame 900 is clip 2's 101st
    EXPECT_EQ(pushed(7), "c2");
    EXPECT_EQ(pushed(9), "gotoAndStop");

    // Go-to plus NextFrame lands on the frame that places "c2".
    const uint32_t landing = uint32_t(a[1].data.at(0) | a[1].data.at(1) << 8) + 1;
    kvtest::SwfDisplayList stage(file);
    for (uint32_t frame = 0; frame <= landing; ++frame)
        ASSERT_TRUE(stage.step());
    const auto clip = stage.items().find(kClipDepth);
    ASSERT_NE(clip, stage.items().end());
    EXPECT_EQ(clip->second.name, "c2");
}
