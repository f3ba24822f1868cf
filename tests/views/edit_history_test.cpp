// Every kind of change to a project's objects and its frame list, from the
// canvas, a dialog, the timeline's rows or a command, followed by something
// else the user does (an edit elsewhere, a save, a save and reopen, a Save as,
// a cancelled picture paste, a frame switched off, a new canvas size): undo
// gives back the objects, the frames, the pointer samples and the stop flags
// exactly as they were before the change, down to the millisecond and the
// picture's bytes, and redo gives back what followed. A saved project reads
// back as the editor showed it. The canvas is not part of the steps: undo and
// redo leave it as the user left it.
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
#include "views/timeline/move_to_time.h"
#include "views/timeline/timeline_markers.h"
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

    // The objects of each case: times on the 100 ms grid that every way of
    // setting a time keeps, a picture whose file is gone, a sound with its
    // file in the project folder, a group. The recording's frames and samples
    // as it was made, with frame 7 switched off; no stop flags.
    void Build()
    {
        shapes().RemoveAll();
        if (frameTimes.empty())
            for (const auto& frame : doc->frames)
                frameTimes.push_back(frame->time);
        if (sampleTimes.empty())
            for (const auto& sample : doc->track.samples)
                sampleTimes.push_back(sample.time);
        for (size_t i = 0; i < doc->frames.size(); ++i) {
            doc->frames[i]->time = frameTimes[i];
            kv::SwitchFrameOn(*doc->frames[i]);
        }
        kv::SwitchFrameOff(*doc->frames[7]);
        size_t s = 0;
        for (auto& sample : doc->track.samples)
            sample.time = sampleTimes[s++];
        doc->stop_flags.clear();
        editor.Reset();
        doc->canvas_rect = doc->capture_rect;
        doc->folder = (dir / "project").string();
        doc->name = "project";
        fs::remove_all(doc->folder);
        fs::create_directories(doc->folder);
        std::ofstream(fs::path(doc->folder) / "voice.wav") << "RIFF voice";
        const int32_t t0 = int32_t(doc->start_time);
        core.Seek(2000);
        core.trackEditable = false; // a press near a pointer sample moves the object, not the sample

        rect = &add(std::make_unique<kv::SRect>(0, 0), t0 + 1200, t0 + 4500, 20, 20, 80, 60);
        other = &add(std::make_unique<kv::SRect>(0, 0), t0 + 1500, t0 + 2700, 200, 150, 260, 200);
        fs::copy_file(dir / "red.png", dir / "gone.png", fs::copy_options::overwrite_existing);
        auto image = std::make_unique<kv::SImage>(0, 0);
        image->fileName = (dir / "gone.png").string();
        image->item = shapes().GetImageItem(image->fileName, true);
        picture = &add(std::move(image), t0 + 900, t0 + 3000, 120, 20, 150, 40);
        fs::remove(dir / "gone.png");
        auto voice = std::make_unique<kv::SSoundA>(0, 0);
        voice->fileName = "voice.wav";
        sound = &add(std::move(voice), t0 + 300, t0 + 2300, 0, 0, 0, 0);
        auto box = std::make_unique<kv::SGroup>(0, 0);
        box->AddChild(Rect(t0 + 1100, t0 + 2200, 0, 120, 30, 150));
        box->AddChild(Rect(t0 + 1200, t0 + 3400, 40, 120, 70, 170));
        group = &add(std::move(box), t0 + 1100, t0 + 3400, 0, 120, 70, 170);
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

    // Each frame's time and block counts and the stop flags, and with
    // `samples` each pointer sample's time.
    static std::string Timeline(const kv::glimpser& document, bool samples)
    {
        std::ostringstream text;
        text << "frames";
        for (const auto& frame : document.frames)
            text << ' ' << frame->time << ':' << int(frame->count) << '/' << int(frame->stored_blocks);
        text << " flags";
        for (uint32_t flag : document.stop_flags)
            text << ' ' << flag;
        if (samples) {
            text << " samples";
            for (const auto& sample : document.track.samples)
                text << ' ' << sample.time;
        }
        return text.str();
    }

    // The objects, field by field and picture byte by byte, the bytes of
    // each sound file as the project folder holds it now, and the timeline.
    std::vector<std::string> State()
    {
        std::vector<std::string> state = kvtest::stateText(shapes());
        for (const std::string& name : shapes().NamedFiles())
            state.push_back(name + ": " + FileText(fs::path(doc->folder) / name));
        state.push_back(Timeline(*doc, true));
        return state;
    }

    // What the steps leave alone: the canvas.
    std::string Canvas() const
    {
        const kv::Rect& c = doc->canvas_rect;
        std::ostringstream text;
        text << "canvas " << c.left << ',' << c.top << ',' << c.right << ',' << c.bottom;
        return text.str();
    }

    // Saves the project, reads it into a document of its own and compares
    // what it holds with what the editor shows: every object field by field
    // (times to the millisecond), the frames and the stop flags. (The
    // recording's pointer samples lie between the frames, off the grid the
    // file keeps: they are no user's setting.)
    void SaveAndReopen()
    {
        ASSERT_TRUE(doc->save());
        const auto previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        auto back = std::make_unique<kv::glimpser>();
        kv::setDocumentObjectsFactory(previous);
        ASSERT_TRUE(back->load(doc->file_path()));
        EXPECT_EQ(kvtest::stateText(kv::projectObjectsOf(*back)->Shapes()), kvtest::stateText(shapes()));
        EXPECT_EQ(Timeline(*back, false), Timeline(*doc, false));
        back->release_recording();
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
    std::vector<uint32_t> frameTimes;
    std::vector<uint32_t> sampleTimes;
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
        { "moving to a frame",
            [&] {
                // Typed off the grid: the times the file keeps.
                EXPECT_EQ(kv::MoveObjectsToTime(*doc, { rect }, 837, 1013), 800);
                EXPECT_EQ(rect->startTime - int32_t(doc->start_time), 800);
                EXPECT_EQ(rect->endTime - rect->startTime, 1000);
            } },
        { "timeline bar move", [&] { BarDrag(*rect, false, 700); } },
        { "timeline end stretch below the least length", [&] { BarDrag(*rect, true, -5000); } },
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
        // The frame list: a Ctrl+click on a frame marker, the frame menu's
        // Hide and Show all, a stop flag (Ctrl+I), a frame marker dragged
        // (the later frames, its pointer sample and the objects after it go
        // along).
        { "frame switched off", [&] { kv::SwitchFrame(*doc, *doc->frames[4]); } },
        { "frame switched on", [&] { kv::SwitchFrame(*doc, *doc->frames[7]); } },
        { "hide frame", [&] { ASSERT_TRUE(kv::HideFrameChanges(*doc, doc->frames[6].get())); } },
        { "show all frames", [&] { ASSERT_EQ(kv::ShowAllFrameChanges(*doc), 1); } },
        { "stop flag", [&] { kv::InsertStopFlag(*doc, doc->start_time + 1500); } },
        { "frame drag",
            [&] {
                const int64_t at = doc->frames[5]->time;
                std::unique_ptr<kv::RowGesture> gesture = kv::MakeFrameGesture(*doc, 5, at, false);
                ASSERT_TRUE(gesture);
                gesture->Drag(at + 200);
                gesture->Drag(at + 300);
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
        { "save and reopen", 0, [&] { SaveAndReopen(); } },
        { "save as", 0, [&] { SaveAs(); } },
        // What a picture paste whose dialog was cancelled leaves behind.
        { "cancelled picture paste", 0, [&] { shapes().PurgeUnusedImages(); } },
        // A Ctrl+click on a frame marker of the Graphics row.
        { "a frame switched off", 1, [&] { kv::SwitchFrame(*doc, *doc->frames[3]); } },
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
            const std::string canvas = Canvas();
            const size_t steps = 1 + then.steps;
            ASSERT_EQ(editor.history()->undoCount(), steps);

            for (size_t i = 0; i < steps; ++i)
                editor.Undo();
            EXPECT_EQ(State(), before);
            EXPECT_EQ(Canvas(), canvas);
            for (size_t i = 0; i < steps; ++i)
                editor.Redo();
            EXPECT_EQ(State(), after);
            EXPECT_EQ(Canvas(), canvas);
            EXPECT_FALSE(editor.CanRedo());
        }
}

} // namespace
