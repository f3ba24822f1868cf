// Groups: the nested record, geometry and hit tests, Edit through the child
// under the pointer, the children's depths and times in the movie, and the
// choice of the picture that defines a shared bitmap.
#include "objects/s_group.h"

#include "core/document/glimpser.h"
#include "fake_editing_view.h"
#include "objects/object_dialogs.h"
#include "objects/s_edit.h"
#include "objects/s_image.h"
#include "objects/s_text.h"
#include "objects/shap_list.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::Bytes;

// Checks that a group acts as one object while its children keep the content: nested records,
// bounds and hits, editing, export and the choice of defining pictures all work by going through
// the children in order. The earlier child lies on top, which decides both whose dialog opens and
// who gets the highest depth in the movie. Small builders supply children of known size and time,
// and the profile and temporary directory are new for each test.
class Groups : public ::testing::Test {
protected:
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
};

// The box is always 100 by 30 from the given corner, which the hit and bounds numbers in the tests
// below rely on.
std::unique_ptr<SText> Text(int32_t x, int32_t y, const char* words, int32_t start = 0, int32_t end = 1000)
{
    auto text = std::make_unique<SText>(start, end);
    text->x1 = x, text->y1 = y, text->x2 = x + 100, text->y2 = y + 30;
    text->text = words;
    text->font = LogFont::pointFont(100, "DejaVu Sans");
    return text;
}

// Sets only the file name and a span of 1000 from the start, the two things the choice of the
// defining picture is tested with.
std::unique_ptr<SImage> Picture(const char* file, int32_t start)
{
    auto picture = std::make_unique<SImage>(start, start + 1000);
    picture->fileName = file;
    return picture;
}

TEST_F(Groups, NestedRecordsRoundTripWithOrderAndTimes)
{
    SGroup outer(1000, 9000);
    outer.AddChild(Text(0, 0, "first", 100, 900));
    // The inner group and its children have times that do not fit inside one another, to show that
    // a record keeps each time as it is.
    auto inner = std::make_unique<SGroup>(2000, 3000);
    inner->AddChild(Text(10, 10, "inner"));
    inner->AddChild(std::make_unique<SEdit>(400, 800));
    outer.AddChild(std::move(inner));
    outer.AddChild(Text(20, 20, "last", 5000, 6000));

    const Bytes bytes = kvtest::storeRecord(outer);
    uint64_t left = 99;
    const auto read = kvtest::loadRecord<SGroup>(bytes, 20, &left);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(read->children.size(), 3u);
    auto it = read->children.begin();
    EXPECT_EQ(static_cast<SText&>(**it).text, "first");
    EXPECT_EQ((*it)->startTime, 100);
    const auto& nested = static_cast<SGroup&>(**++it);
    ASSERT_EQ(nested.children.size(), 2u);
    EXPECT_EQ(nested.children.back()->type, SHAP_EDIT);
    EXPECT_EQ((*++it)->endTime, 6000);
    // Equal bytes also prove the order and times of the children that are not checked one by one.
    EXPECT_EQ(kvtest::storeRecord(*read), bytes);
    EXPECT_EQ(kvtest::storeRecord(*outer.Clone()), bytes);
}

TEST_F(Groups, HostileRecordsAreRefused)
{
    SGroup group(0, 1000);
    const Bytes empty = kvtest::storeRecord(group);
    // An empty group's record ends with its four-byte count of children, lowest byte first, so the
    // tests can change the count in place.
    const size_t countAt = empty.size() - 4;
    // A count beyond the bytes left, and a negative one.
    for (uint8_t top : { uint8_t(0x7F), uint8_t(0x80) }) {
        Bytes bad = empty;
        // With 0x7F on top the count is the largest positive 32-bit number, with 0x80 it is
        // negative.
        bad[countAt] = 0xFF, bad[countAt + 1] = 0xFF, bad[countAt + 2] = 0xFF, bad[countAt + 3] = top;
        EXPECT_THROW(kvtest::loadRecord<SGroup>(bad, 20), ArchiveException);
    }
    // Groups nested thousands deep are refused, not read by unbounded recursion.
    Bytes deep;
    const Bytes head(empty.begin(), empty.begin() + long(countAt));
    for (int i = 0; i < 5000; ++i) {
        deep.insert(deep.end(), head.begin(), head.end());
        // Each level says that it has one child and that the child is again a group; the next
        // round then supplies that group's fields.
        deep.insert(deep.end(), { 1, 0, 0, 0, SHAP_GROUP });
    }
    EXPECT_THROW(kvtest::loadRecord<SGroup>(deep, 20), ArchiveException);
    // A kind code nothing reads counts as a child and holds nothing more.
    Bytes unknown = empty;
    // Claims two children, each only a kind code. Both bytes must be used up although no object
    // comes of them, or whatever follows the group would be read from the wrong place.
    unknown[countAt] = 2;
    unknown.push_back(120); // no kind has this code
    unknown.push_back(99);
    uint64_t left = 99;
    EXPECT_TRUE(kvtest::loadRecord<SGroup>(unknown, 20, &left)->children.empty());
    EXPECT_EQ(left, 0u);
}

TEST_F(Groups, GeometryFollowsTheChildren)
{
    SGroup group(0, 1000);
    // A group without children has no area, so it can't be hit either.
    EXPECT_TRUE(group.GetBounds(0, 0, 100).isEmpty());
    EXPECT_FALSE(group.HitTest(0, 0, 0, 0, 100));
    group.AddChild(Text(10, 10, "a"));
    group.AddChild(Text(60, 20, "b"));
    // The texts cover (10, 10) to (110, 40) and (60, 20) to (160, 50). Their union with a margin
    // of 10, moved by the origin (5, 5), gives (5, 5) to (175, 65).
    EXPECT_EQ(group.GetBounds(5, 5, 100), (Rect { 5, 5, 175, 65 }));
    EXPECT_TRUE(group.HitTest(150, 40, 0, 0, 100));
    // This point lies inside the group's bounds but on neither text: a hit needs a child under the
    // point, not just the common rectangle.
    EXPECT_FALSE(group.HitTest(5, 45, 0, 0, 100));
    group.Move(3, -4);
    EXPECT_EQ(group.children.front()->x1, 13);
    EXPECT_EQ(group.children.back()->y2, 46);
}

// Keeps the text of each dialog opened, in order, and confirms it, so the list shows which
// children were chosen.
class RecordingDialogs : public ObjectDialogs {
public:
    std::vector<std::string> opened;
    bool RunTextDialog(TextDialogValues& v) override
    {
        opened.push_back(v.text);
        return true;
    }
};

TEST_F(Groups, EditOpensTheDialogOfTheChildUnderThePointer)
{
    glimpser doc;
    doc.start_time = 1000;
    SGroup group(2000, 4000);
    // The texts overlap from x 50 to 100. Their own times end at 1000, yet they are found at 2500,
    // so the group's times decide.
    group.AddChild(Text(0, 0, "top"));
    group.AddChild(Text(50, 0, "below"));
    RecordingDialogs dialogs;
    EXPECT_FALSE(group.Edit(dialogs)); // no view
    kvtest::FakeEditingView view(&doc);
    view.position = 1500; // 2500 on the recording clock
    view.mouse = { 16 + 60, 16 + 10 }; // the view draws objects from (16, 16)
    // At (60, 10) both texts lie under the pointer and the first child wins. At 130 only the
    // second is there, and at 300 there is none.
    EXPECT_TRUE(group.Edit(dialogs));
    view.mouse = { 16 + 130, 16 + 10 };
    EXPECT_TRUE(group.Edit(dialogs));
    view.mouse = { 16 + 300, 16 + 10 };
    EXPECT_FALSE(group.Edit(dialogs));
    view.mouse = { 16 + 60, 16 + 10 };
    // With the start time of 1000 this is 4500 on the recording clock. The pointer is back over
    // both texts, so only the time can be the reason for the refusal.
    view.position = 3500; // after the group's end
    EXPECT_FALSE(group.Edit(dialogs));
    EXPECT_EQ(dialogs.opened, (std::vector<std::string> { "top", "below" }));
}

TEST_F(Groups, ChildrenTakeTheGroupsTimesAndStackedDepths)
{
    SGroup group(0, 500);
    group.scene = SCENE_MOVIE;
    // The children's own times and the third one's scene differ from the group's, so that the
    // export has something to replace.
    group.AddChild(std::make_unique<SEdit>(3000, 9000));
    group.AddChild(std::make_unique<SEdit>(0, 100));
    auto third = std::make_unique<SEdit>(0, 100);
    third->scene = SCENE_LOADING;
    group.AddChild(std::move(third));
    std::vector<std::string> names;
    for (auto& child : group.children) {
        child->x2 = child->y2 = 20;
        // Fields without a box: one depth each.
        static_cast<SEdit&>(*child).border = 0;
        names.push_back(static_cast<SEdit&>(*child).variableName);
    }
    HFStage stage;
    EXPECT_EQ(group.AddToMovie(0, 0, stage, nullptr, 10, 0), 3);
    const kvtest::SwfFile file = kvtest::writtenStage(stage, dir);
    ASSERT_TRUE(file.ok());
    std::map<uint16_t, std::string> byDepth;
    std::map<uint16_t, std::string> fieldNames;
    // Place tags name a character only by its id, so this map leads from the id back to the field.
    for (const auto* e : file.all<kvtest::SwfEditText>())
        fieldNames[e->id] = e->variableName;
    const auto frames = file.frames();
    ASSERT_EQ(frames.size(), 7u);
    // Only placements that name a character put a new object on a depth; those without an id are
    // passed over.
    for (const auto* tag : frames[0])
        if (const auto* p = tag->as<kvtest::SwfPlace>(); p && p->characterId)
            byDepth[p->depth] = fieldNames[*p->characterId];
    // The first child on top; every child from the group's start to one
    // frame after its end.
    EXPECT_EQ(
        byDepth, (std::map<uint16_t, std::string> { { 10, names[2] }, { 11, names[1] }, { 12, names[0] } }));
    int removed = 0;
    for (const auto* tag : frames[6])
        removed += tag->as<kvtest::SwfRemove>() != nullptr;
    EXPECT_EQ(removed, 3);
    // The export writes the group's times and scene into the children themselves, so they remain
    // changed after the movie is made.
    for (auto& child : group.children) {
        EXPECT_EQ(child->startTime, 0);
        EXPECT_EQ(child->endTime, 500);
        EXPECT_EQ(child->scene, SCENE_MOVIE);
    }
}

TEST_F(Groups, TheEarliestPictureDefinesTheBitmap)
{
    SGroup outer(0, 1000);
    outer.AddChild(Picture("a.png", 5000));
    auto inner = std::make_unique<SGroup>(0, 1000);
    inner->AddChild(Picture("a.png", 2000));
    inner->AddChild(Picture("b.png", 3000));
    outer.AddChild(std::move(inner));
    outer.AddChild(Picture("b.png", 3000));
    std::map<std::string, SImage*> defining;
    // Walks nested groups too and marks one picture for each file name. For a.png the nested one
    // at 2000 replaces the one at 5000 met before it; for b.png both start at 3000, and the first
    // one met stays.
    outer.IndexImages(defining);
    auto it = outer.children.begin();
    const auto& late = static_cast<SImage&>(**it);
    const auto& nested = static_cast<SGroup&>(**++it);
    const auto& sameTime = static_cast<SImage&>(**++it);
    EXPECT_EQ(late.definesBitmap, 0);
    EXPECT_EQ(static_cast<SImage&>(*nested.children.front()).definesBitmap, 1);
    EXPECT_EQ(static_cast<SImage&>(*nested.children.back()).definesBitmap, 1); // met first
    EXPECT_EQ(sameTime.definesBitmap, 0);
}

} // namespace
} // namespace kv
