// Every kind of change to a project's objects, from the canvas, a dialog, the
// timeline's rows or a command, followed by something else the user does
// (an edit elsewhere, a save, a Save as, a cancelled picture paste, a frame
// switched off, a new canvas size): undo gives back the objects exactly as
// they were before the change, down to the millisecond and the picture's
// bytes, and redo gives back what followed. The recording's frames and the
// canvas are no objects: undo and redo leave them as the user left them.
#include "objects/object_history.h"
#include "objects/project_named_files.h"
#include "objects/s_image.h"
#include "objects/s_rect.h"
#include "objects/s_sound_a.h"
#include "support/object_state_text.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "tools/editor_fixture.h"
#include "views/canvas/canvas_size.h"
#include "views/row_editing/row_context.h"
#include "views/row_editing/row_gesture.h"
#include "views/row_editing/timeline_moves.h"
#include "views/tools/dialog_insert.h"

#include <QImage>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "missing";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class EditHistory : public kvtest::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        useRealKinds();
        savePicture(dir / "red.png", Qt::red);
        savePicture(dir / "blue.png", Qt::blue);
    }

    // The objects of each case: times off the 100 ms grid, a picture whose
    // file is gone, a sound with its file in the project folder, a group.
    void Build()
    {
        shapes().RemoveAll();
        editor.Reset();
        kv::ShowAllFrameChanges(*doc);
        doc->canvas_rect = doc->capture_rect;
        doc->folder = (dir / "project").string();
        doc->name = "project";
        fs::remove_all(doc->folder);
        fs::create_directories(doc->folder);
        std::ofstream(fs::path(doc->folder) / "voice.wav") << "RIFF voice";
        const int32_t t0 = int32_t(doc->start_time);
        core.Seek(2000);
        core.trackEditable = false; // a press near a pointer sample moves the object, not the sample

        rect = &add(std::make_unique<kv::SRect>(0, 0), t0 + 1234, t0 + 4567, 20, 20, 80, 60);
        other = &add(std::make_unique<kv::SRect>(0, 0), t0 + 1501, t0 + 2777, 200, 150, 260, 200);
        fs::copy_file(dir / "red.png", dir / "gone.png", fs::copy_options::overwrite_existing);
        auto image = std::make_unique<kv::SImage>(0, 0);
        image->fileName = (dir / "gone.png").string();
        image->item = shapes().GetImageItem(image->fileName, true);
        picture = &add(std::move(image), t0 + 999, t0 + 3001, 120, 20, 150, 40);
        fs::remove(dir / "gone.png");
        auto voice = std::make_unique<kv::SSoundA>(0, 0);
        voice->fileName = "voice.wav";
        sound = &add(std::move(voice), t0 + 333, t0 + 2333, 0, 0, 0, 0);
        auto box = std::make_unique<kv::SGroup>(0, 0);
        box->AddChild(Rect(t0 + 1111, t0 + 2222, 0, 120, 30, 150));
        box->AddChild(Rect(t0 + 1212, t0 + 3434, 40, 120, 70, 170));
        group = &add(std::move(box), t0 + 1111, t0 + 3434, 0, 120, 70, 170);
    }

    std::unique_ptr<kv::Shap> Rect(int32_t start, int32_t end, int x1, int y1, int x2, int y2)
    {
        auto s = std::make_unique<kv::SRect>(start, end);
        s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
        return s;
    }

    template <typename T>
    T& add(std::unique_ptr<T> object, int32_t start, int32_t end, int x1, int y1, int x2, int y2)
    {
        T& ref = *object;
        ref.startTime = start, ref.endTime = end;
        ref.x1 = x1, ref.y1 = y1, ref.x2 = x2, ref.y2 = y2;
        shapes().AddLast(std::move(object));
        return ref;
    }

    // The objects, field by field and picture byte by byte, and the bytes of
    // each sound file as the project folder holds it now.
    std::vector<std::string> State()
    {
        std::vector<std::string> state = kvtest::stateText(shapes());
        for (const std::string& name : shapes().NamedFiles())
            state.push_back(name + ": " + FileText(fs::path(doc->folder) / name));
        return state;
    }

    // What is not an object: each frame's block counts and the canvas.
    std::string Recording() const
    {
        std::ostringstream text;
        for (const auto& frame : doc->frames)
            text << int(frame->count) << '/' << int(frame->stored_blocks) << ' ';
        const kv::Rect& c = doc->canvas_rect;
        text << "canvas " << c.left << ',' << c.top << ',' << c.right << ',' << c.bottom;
        return text.str();
    }

    void Focus(kv::Shap* object)
    {
        editor.ClearMultiSelection();
        editor.SetFocusObject(object);
        ASSERT_EQ(editor.focus(), object);
    }

    void BarDrag(kv::Shap& object, bool endHandle, int64_t by)
    {
        const int64_t press = endHandle ? object.endTime : object.startTime;
        std::unique_ptr<kv::RowGesture> gesture = object.type == kv::SHAP_SOUND && !endHandle
            ? kv::BeginSoundBarGesture(*doc, object, press)
            : kv::MakeObjectBarGesture(*doc, object, endHandle, press);
        gesture->Drag(press + by / 2);
        gesture->Drag(press + by);
    }

    void SaveAs()
    {
        const fs::path folder = dir / "copy";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : kv::FilesToCarry(*kv::projectObjectsOf(*doc)))
            fs::copy_file(fs::path(doc->folder) / name, folder / name);
        const fs::path old = doc->folder;
        doc->folder = folder.string();
        doc->name = "copy";
        ASSERT_TRUE(doc->save());
        fs::remove_all(old); // the old project goes away
    }

    kvtest::TempDir dir;
    kvtest::RecolouringDialogs dialogs;
    kv::Shap* rect = nullptr;
    kv::Shap* other = nullptr;
    kv::Shap* picture = nullptr;
    kv::Shap* sound = nullptr;
    kv::Shap* group = nullptr;
};

TEST_F(EditHistory, UndoGivesBackTheStateBeforeEveryKindOfChangeAndRedoTheStateAfter)
{
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    const Change changes[] = {
        { "canvas move",
            [&] {
                Focus(picture);
                drag(client(130, 30), { client(133, 31) }, client(147, 39));
            } },
        { "canvas resize",
            [&] {
                Focus(picture);
                const kv::Point corner = client(150, 40);
                drag({ corner.x + 2, corner.y + 2 }, {}, client(171, 51));
            } },
        { "dialog",
            [&] {
                Focus(rect);
                ASSERT_TRUE(editor.EditFocus(dialogs));
            } },
        { "timeline bar move", [&] { BarDrag(*rect, false, 700); } },
        { "timeline end stretch", [&] { BarDrag(*rect, true, 1300); } },
        { "sound bar move", [&] { BarDrag(*sound, false, -200); } },
        { "lock box", [&] { kv::SwitchObjectLock(*doc, *rect); } },
        { "eye box", [&] { kv::SwitchObjectVisible(*doc, *picture); } },
        { "loading screen objects", [&] { ASSERT_TRUE(editor.CreateLoadingScreenObjects()); } },
        { "delete picture",
            [&] {
                Focus(picture);
                editor.DeleteSelection(true);
            } },
        { "delete sound",
            [&] {
                Focus(sound);
                editor.DeleteSelection(true);
            } },
        { "drop picture",
            [&] {
                ASSERT_TRUE(kv::InsertImageFile(editor, (dir / "blue.png").string(), client(5, 5), dialogs));
            } },
        { "group",
            [&] {
                editor.ClearMultiSelection();
                editor.AddToSelection(rect);
                editor.AddToSelection(picture);
                ASSERT_NE(editor.GroupSelection(), nullptr);
            } },
        { "ungroup",
            [&] {
                Focus(group);
                ASSERT_NE(editor.UngroupFocus(), nullptr);
            } },
    };
    struct Then {
        const char* what;
        size_t steps; // the steps it makes
        std::function<void()> run;
    };
    const Then thens[] = {
        { "nothing", 0, [] {} },
        { "an edit in another view", 1, [&] { BarDrag(*other, true, 400); } },
        { "save", 0, [&] { ASSERT_TRUE(doc->save()); } },
        { "save as", 0, [&] { SaveAs(); } },
        // What a picture paste whose dialog was cancelled leaves behind.
        { "cancelled picture paste", 0, [&] { shapes().PurgeUnusedImages(); } },
        // A Ctrl+click on a frame marker of the Graphics row.
        { "a frame switched off", 0, [&] { kv::SwitchFrame(*doc->frames[3]); } },
        // Canvas Size grown about the centre.
        { "canvas size", 0, [&] { ASSERT_TRUE(kv::ApplyCanvasSize(*doc, 4, 40, 20)); } },
    };
    for (const Change& change : changes)
        for (const Then& then : thens) {
            SCOPED_TRACE(std::string(change.what) + ", then " + then.what);
            Build();
            const std::vector<std::string> before = State();
            change.run();
            ASSERT_EQ(editor.history()->undoCount(), 1u);
            ASSERT_NE(State(), before);
            then.run();
            const std::vector<std::string> after = State();
            const std::string recording = Recording();
            const size_t steps = 1 + then.steps;
            ASSERT_EQ(editor.history()->undoCount(), steps);

            for (size_t i = 0; i < steps; ++i)
                editor.Undo();
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Recording(), recording);
            for (size_t i = 0; i < steps; ++i)
                editor.Redo();
            EXPECT_EQ(State(), after);
            EXPECT_EQ(Recording(), recording);
            EXPECT_FALSE(editor.CanRedo());
        }
}

} // namespace
