#include "objects/object_history.h"

#include "core/document/glimpser.h"

#include "objects/object_edit_scope.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_rect.h"
#include "objects/s_sound_a.h"
#include "objects/shap_list.h"
#include "support/object_state_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

using kvtest::stateText;

class History : public ::testing::Test {
protected:
    template <typename T> T& add(std::unique_ptr<T> object, int32_t start, int32_t end)
    {
        T& ref = *object;
        ref.startTime = start;
        ref.endTime = end;
        ref.x1 = 10, ref.y1 = 20, ref.x2 = 60, ref.y2 = 70;
        list.AddLast(std::move(object));
        return ref;
    }
    SRect& rect(int32_t start, int32_t end) { return add(std::make_unique<SRect>(0, 0), start, end); }
    // A picture whose item holds `size` bytes of a pattern of the seed.
    SImage& picture(const std::string& name, size_t size, uint8_t seed)
    {
        auto item = std::make_unique<SImageItem>();
        item->name = name;
        item->packedImage.resize(size);
        for (size_t i = 0; i < size; i += 4096)
            item->packedImage[i] = uint8_t(seed + i / 4096);
        SImage& image = add(std::make_unique<SImage>(0, 0), 1000, 2000);
        image.fileName = name;
        image.item = item.get();
        list.images.push_back(std::move(item));
        return image;
    }
    template <typename F> void edit(const char* name, F change)
    {
        ObjectEditScope step(&history, name);
        change();
    }
    void drop(Shap& object)
    {
        edit("Delete", [&] { list.RemoveObject(&object)->ReleaseResources(); });
    }

    ShapList list;
    ObjectHistory history { list };
};

// A frame step that no longer fits the recording (a command took frames
// away without a step) is not reported as taken: it goes, with the steps
// before it, and nothing changes.
TEST_F(History, AFrameStepThatNoLongerFitsIsNotTaken)
{
    glimpser doc;
    for (uint32_t t : { 1000u, 1100u, 1200u }) {
        doc.frames.push_back(std::make_unique<rect_item>());
        doc.frames.back()->time = t;
        doc.frames.back()->count = 1;
    }
    history.SetDocument(&doc);
    rect(0, 500);
    edit("Move", [&] { list.objects.front()->startTime = 100; });
    edit("Hide Frame", [&] { doc.frames[1]->switchOff(); });
    ASSERT_EQ(history.undoCount(), 2u);

    doc.frames.erase(doc.frames.begin());
    const ObjectHistory::Result result = history.Undo();
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(result.timelineChanged);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(doc.frames[0]->isOff());
    EXPECT_EQ(list.objects.front()->startTime, 100);
    history.SetDocument(nullptr);
}

// A step gives back every field, the times to the millisecond (a group's
// children's too) and the layer order, and gives the edit again on redo.
TEST_F(History, UndoAndRedoGiveBackTheExactStateEitherWay)
{
    rect(1234, 5677).fillColor = 0x11223344;
    auto group = std::make_unique<SGroup>(0, 0);
    auto child = std::make_unique<SRect>(1001, 2999);
    child->x2 = 5;
    group->AddChild(std::move(child));
    SGroup& g = add(std::move(group), 1001, 2999);
    rect(7, 8);
    const auto before = stateText(list);

    edit("Move", [&] {
        Shap& top = *list.objects.front();
        top.Move(3, -4);
        top.startTime += 17, top.endTime += 17;
        g.children.front()->startTime = 1555;
        g.visible = 0;
        list.objects.splice(list.objects.end(), list.objects, list.objects.begin()); // top to bottom
        rect(4321, 4399);
    });
    const auto after = stateText(list);
    ASSERT_NE(after, before);
    EXPECT_EQ(history.UndoName(), "Move");

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history.Undo().done);
        EXPECT_EQ(stateText(list), before);
        EXPECT_EQ(history.RedoName(), "Move");
        ASSERT_TRUE(history.Redo().done);
        EXPECT_EQ(stateText(list), after);
    }
    EXPECT_FALSE(history.Redo().done);
}

TEST_F(History, NestedScopesMakeOneStepAndAScopeThatChangedNothingNone)
{
    SRect& r = rect(0, 1000);
    edit(nullptr, [&] {
        edit("Paste", [&] { r.x1 = 1; });
        edit("Add", [&] { rect(0, 100); });
    });
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(history.UndoName(), "Paste"); // the first name given
    edit("Move", [&] {
        r.x1 += 5;
        r.x1 -= 5;
    });
    edit("Order", [] {});
    EXPECT_EQ(history.undoCount(), 1u);
    history.Undo();
    EXPECT_EQ(list.objects.size(), 1u);
    EXPECT_EQ(list.objects.front()->x1, 10);
}

TEST_F(History, ANewEditClearsTheRedoList)
{
    SRect& r = rect(0, 1000);
    edit("Move", [&] { r.x1 = 1; });
    history.Undo();
    ASSERT_TRUE(history.CanRedo());
    edit("Resize", [&] { list.objects.front()->x2 = 99; });
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "Resize");
}

// A picture's pixels live in the step: the container's purge (a save, a
// cancelled paste) cannot take them, and undo brings them back byte for byte
// whatever became of the file. Steps share one copy of the same picture, and
// the copy goes with the last step that needs it.
TEST_F(History, APurgedPictureComesBackWholeAndGoesWithItsStep)
{
    SImage& image = picture("/gone/red.png", 10000, 7);
    const auto before = stateText(list);
    edit("Move", [&] { image.Move(1, 1); });
    drop(*list.objects.front());
    list.PurgeUnusedImages();
    ASSERT_TRUE(list.images.empty());
    EXPECT_EQ(history.pictureBytes(), 10000u);

    history.Undo();
    history.Undo();
    EXPECT_EQ(stateText(list), before);
    history.Clear();
    EXPECT_EQ(history.pictureBytes(), 0u);
    EXPECT_TRUE(list.heldFiles.empty());
}

TEST_F(History, TheListKeepsTheNewestStepsWithinItsCountAndPictureBytes)
{
    SRect& r = rect(0, 1000);
    for (size_t i = 0; i < ObjectHistory::kMaxSteps + 5; ++i)
        edit("Move", [&] { r.x1 = int32_t(i + 100); });
    EXPECT_EQ(history.undoCount(), ObjectHistory::kMaxSteps);
    while (history.CanUndo())
        history.Undo();
    EXPECT_EQ(list.objects.front()->x1, 104); // the five oldest steps went

    // A history that keeps 30000 bytes of pictures: three of 10001 are too many.
    ObjectHistory small(list, ObjectHistory::kMaxSteps, 30000);
    const size_t size = 10001;
    for (uint8_t seed : { 1, 2, 3 })
        picture("/p" + std::to_string(seed) + ".png", size, seed);
    for (int i = 0; i < 3; ++i) {
        ObjectEditScope step(&small, "Delete");
        list.RemoveObject(list.objects.back().get())->ReleaseResources();
    }
    list.PurgeUnusedImages();
    EXPECT_EQ(small.undoCount(), 2u);
    EXPECT_EQ(small.pictureBytes(), 2 * size);
    small.Undo();
    small.Undo();
    ASSERT_EQ(list.objects.size(), 3u); // the rectangle and the two newest pictures
    EXPECT_EQ(kvtest::pictureText(static_cast<SImage&>(*list.objects.back()).item).substr(0, 7), "/p2.png");
}

// The saved point is reached again by undo or redo alone: not after a step
// that replaced the redo list, a change the steps do not cover, a cleared
// list, or once the steps back to it were dropped for room.
TEST_F(History, UndoAndRedoFindTheSavedPointWhileTheStepsLeadBackToIt)
{
    rect(0, 1000);
    // Undo and redo put new objects in place: the rectangle is the front one.
    auto x1 = [&]() -> int32_t& { return list.objects.front()->x1; };
    auto move = [&](int x) { edit("Move", [&] { x1() = x; }); };
    history.MarkSaved();
    EXPECT_TRUE(history.AtSaved());
    move(1);
    move(2);
    EXPECT_FALSE(history.AtSaved());
    history.Undo();
    EXPECT_FALSE(history.AtSaved());
    history.Undo();
    EXPECT_TRUE(history.AtSaved()) << "back to the saved objects";
    history.Redo();
    EXPECT_FALSE(history.AtSaved());

    // Saved in the middle of the list: reached from either side.
    history.MarkSaved();
    history.Redo();
    history.Undo();
    EXPECT_TRUE(history.AtSaved());
    history.Undo();
    history.Redo();
    EXPECT_TRUE(history.AtSaved());

    // A new step after an undo leaves the saved point behind for good.
    history.Undo();
    move(3);
    history.Undo();
    EXPECT_FALSE(history.AtSaved()) << "the objects are not the saved ones";
    history.Redo();
    EXPECT_FALSE(history.AtSaved());

    history.MarkSaved();
    history.ForgetSaved(); // a change no step covers
    move(4);
    history.Undo();
    EXPECT_FALSE(history.AtSaved());

    history.MarkSaved();
    history.Clear();
    EXPECT_FALSE(history.AtSaved());

    // Steps dropped for room: the oldest state is no longer reachable.
    history.MarkSaved();
    for (size_t i = 0; i < ObjectHistory::kMaxSteps + 1; ++i)
        move(int(i + 100));
    while (history.CanUndo())
        history.Undo();
    EXPECT_FALSE(history.AtSaved()) << "the saved objects are beyond the oldest step";
    // Saved after the oldest step kept: when that step goes for room, the
    // saved objects are where undo stops.
    history.Redo();
    history.MarkSaved();
    while (history.CanRedo())
        history.Redo();
    move(1);
    while (history.CanUndo())
        history.Undo();
    EXPECT_TRUE(history.AtSaved());
    EXPECT_EQ(x1(), 101);
}

// A sound file a step names is held: the clean-up after a save deletes it
// only once no step names it any more; a Save as renames it in the steps.
TEST_F(History, FilesTheStepsNameAreHeldAndRenamed)
{
    kvtest::TempDir dir;
    std::ofstream(dir / "voice.wav") << "RIFF";
    SSoundA& sound = add(std::make_unique<SSoundA>(0, 0), 500, 1500);
    sound.fileName = "voice.wav";
    drop(sound);
    EXPECT_EQ(list.heldFiles, std::vector<std::string> { "voice.wav" });
    list.obsoleteFiles.push_back(dir / "voice.wav");
    list.SaveSucceeded(dir.path());
    EXPECT_TRUE(std::filesystem::exists(dir / "voice.wav"));

    history.RenameNamedFile("voice.wav", "voice2.wav");
    EXPECT_EQ(history.NamedFiles(), std::vector<std::string> { "voice2.wav" });
    history.Undo();
    EXPECT_EQ(static_cast<SSoundA&>(*list.objects.front()).fileName, "voice2.wav");
    EXPECT_EQ(list.objects.front()->startTime, 500);
    history.Clear();
    EXPECT_TRUE(list.heldFiles.empty());
}

} // namespace
} // namespace kv
