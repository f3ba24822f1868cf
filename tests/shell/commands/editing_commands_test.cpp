// The frame's editing commands on an open project, run as a menu or key
// runs them: through the command table.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "objects/s_sound_a.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/open_in_browser.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/toolbar/colour_menu_button.h"
#include "support/fake_app_services.h"
#include "support/file_size_limit.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"
#include "support/widget_test_app.h"
#include "views/timeline/row_model.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/object_tree.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

namespace kv {
namespace {

namespace fs = std::filesystem;

class EditingCommands : public ::testing::Test {
protected:
    EditingCommands()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
    }
    ~EditingCommands() override { setDocumentObjectsFactory(m_previousObjects); }

    // Opens an empty project of 10 s on a 400 × 300 canvas in the frame.
    CCamView* OpenProject(CMainFrame& frame)
    {
        glimpser project;
        project.folder = (m_root.path() / "Demo").string();
        project.name = "Demo";
        project.capture_rect = project.canvas_rect = { 0, 0, 400, 300 };
        project.start_time = 1000;
        project.end_time = 11000;
        fs::create_directories(project.folder);
        EXPECT_TRUE(project.save());
        EXPECT_TRUE(frame.OpenProjectFile(project.file_path().string(), false));
        return frame.activeView();
    }

    static SRect* AddRect(CCamView& view, int left, int width)
    {
        auto rect = std::make_unique<SRect>(1000, 3000);
        rect->x1 = left;
        rect->y1 = 10;
        rect->x2 = left + width;
        rect->y2 = 30;
        auto* added = static_cast<SRect*>(view.editor().AddObject(std::move(rect)));
        view.editor().AddToSelection(added);
        return added;
    }

    // The sound rows of the timeline, by their files, top to bottom.
    static std::vector<std::string> SoundRows()
    {
        std::vector<std::string> names;
        for (const auto& row : TimelineHost()->rows()->model().rows())
            if (row->kind == ROW_SOUND)
                names.push_back(static_cast<const SSoundA*>(row->object)->fileName);
        return names;
    }

    static int CountOfKind(const glimpser& document, int kind)
    {
        int n = 0;
        for (const auto& object : projectObjectsOf(document)->Shapes().objects)
            n += object->type == kind;
        return n;
    }

    kvtest::TempDir m_programFolder;
    kvtest::TempDir m_root;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    DocumentObjectsFactory m_previousObjects;
};

TEST_F(EditingCommands, AlignAndDistributeThreeSelectedObjects)
{
    CMainFrame frame;
    CCamView* view = OpenProject(frame);
    ASSERT_NE(view, nullptr);
    CommandTable& table = frame.commands();
    EXPECT_FALSE(table.State(32826).enabled) << "no selection";

    SRect* a = AddRect(*view, 100, 10);
    SRect* b = AddRect(*view, 0, 20);
    SRect* c = AddRect(*view, 10, 5);
    view->SetModified(false);
    ASSERT_TRUE(table.Run(32832));
    EXPECT_EQ((std::array { a->x1, b->x1, c->x1 }), (std::array { 100, 0, 50 }));
    EXPECT_EQ(c->x2, 55);
    EXPECT_TRUE(view->IsModified()) << "closing must ask to save the new places";

    // The focused object is the reference when it is selected.
    view->editor().SetFocusObject(c);
    ASSERT_TRUE(table.Run(32826));
    EXPECT_EQ((std::array { a->x1, b->x1, c->x1 }), (std::array { 50, 50, 50 }));
    EXPECT_EQ((std::array { a->x2, b->x2, c->x2 }), (std::array { 60, 70, 55 }));
    ASSERT_TRUE(table.Run(32834));
    EXPECT_EQ((std::array { a->x2, b->x2, c->x2 }), (std::array { 55, 55, 55 }));
}

// Mix Audio Layers reads and mixes behind the progress dialog, which ends
// by itself once the mix is written; the project then holds the mix in
// place of the selected sounds, as one undo step.
TEST_F(EditingCommands, MixAudioLayersMixesBehindItsProgressDialog)
{
    CMainFrame frame;
    CCamView* view = OpenProject(frame);
    ASSERT_NE(view, nullptr);
    const fs::path folder = view->GetDocument()->file_path().parent_path();
    for (const char* name : { "a.wav", "b.wav" }) {
        kvtest::makeToneWav(folder / name, 22050, 1, 16, 3.0);
        auto sound = std::make_unique<SSoundA>(1000, 4000);
        sound->fileName = name;
        view->editor().AddToSelection(view->editor().AddObject(std::move(sound)));
    }
    const std::vector<std::string> rows = SoundRows();
    ASSERT_EQ(rows, (std::vector<std::string> { "a.wav", "b.wav" }));
    ASSERT_TRUE(frame.commands().Run(32976));
    EXPECT_TRUE(m_services.boxTexts().empty()) << ::testing::PrintToString(m_services.boxTexts());
    EXPECT_TRUE(fs::exists(folder / "mix0.wav"));
    EXPECT_EQ(CountOfKind(*view->GetDocument(), SHAP_SOUND), 1);
    EXPECT_EQ(SoundRows(), (std::vector<std::string> { "mix0.wav" }));
    view->editor().Undo();
    EXPECT_EQ(CountOfKind(*view->GetDocument(), SHAP_SOUND), 2);
    EXPECT_EQ(SoundRows(), rows) << "the rows come back in their order";
}

// Whatever keeps the mix from being made, or keeps a sound out of it, the
// user is told in a box; the project keeps every sound not in a mix.
TEST_F(EditingCommands, MixAudioLayersSaysWhatItCouldNotDo)
{
    struct Case {
        const char* what;
        uint32_t secondRate; // of b.wav's header; 0: no sound file at all
        bool diskFull;
        const char* said;
    };
    const Case cases[] = {
        // A header of 1 Hz would draw 6 kB out to a huge mix: the reader
        // refuses it.
        { "a header that cannot be true", 1, false, "b.wav" },
        { "a full disk", 22050, true, "" },
        { "a sound left out", 0, false, "b.wav" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMainFrame frame;
        CCamView* view = OpenProject(frame);
        ASSERT_NE(view, nullptr);
        const fs::path folder = view->GetDocument()->file_path().parent_path();
        kvtest::makeToneWav(folder / "a.wav", 22050, 1, 16, 3.0);
        using namespace kvtest::wavefile;
        const Bytes b = riff(
            { chunk("fmt ", fmtBody(1, 1, std::max(c.secondRate, 1u), 16)), chunk("data", Bytes(6000, 0)) });
        std::ofstream(folder / "b.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        if (c.secondRate == 0)
            std::ofstream(folder / "b.wav", std::ios::trunc) << "no sound";
        for (const char* name : { "a.wav", "b.wav" }) {
            auto sound = std::make_unique<SSoundA>(1000, 4000);
            sound->fileName = name;
            view->editor().AddToSelection(view->editor().AddObject(std::move(sound)));
        }
        const size_t boxes = m_services.boxTexts().size();
        {
            std::optional<kvtest::FileSizeLimit> full;
            if (c.diskFull)
                full.emplace(4096);
            ASSERT_TRUE(frame.commands().Run(32976));
        }
        // The timeline may have its own box about a sound it cannot show.
        std::vector<std::string> said;
        for (const std::string& text : m_services.boxTexts(boxes))
            if (text.find("mix") != std::string::npos)
                said.push_back(text);
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(m_services.boxTexts(boxes));
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        // Both stay, or the mix and the sound left out of it.
        EXPECT_EQ(CountOfKind(*view->GetDocument(), SHAP_SOUND), 2);
    }
}

TEST_F(EditingCommands, ColourButtonsFollowAndColourTheFocusedObject)
{
    CMainFrame frame;
    CCamView* view = OpenProject(frame);
    ASSERT_NE(view, nullptr);
    SRect* rect = AddRect(*view, 100, 10);
    view->editor().ClearMultiSelection();
    CBCGColorMenuButton* fill = frame.commandUi().colourButton(32819);
    ASSERT_NE(fill, nullptr);
    frame.commandUi().UpdateStates();
    EXPECT_FALSE(fill->isEnabled()) << "nothing has the focus";

    rect->fillColor = 0x00FF00FF;
    view->editor().SetFocusObject(rect);
    frame.commandUi().UpdateStates();
    EXPECT_TRUE(fill->isEnabled());
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return fill->colour() == 0x00FF00; }))
        << "the button shows the focused object's colour";

    // Red at half opacity, as the pop-up gives it.
    fill->SetColor(0x0000FF, true);
    fill->SetAlpha(127);
    ASSERT_TRUE(frame.commands().Run(32819));
    EXPECT_EQ(rect->fillColor, 0x0000FF7Fu);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(EditingCommands, ZoomStepsAndPresets)
{
    CMainFrame frame;
    CCamView* view = OpenProject(frame);
    ASSERT_NE(view, nullptr);
    CommandTable& table = frame.commands();
    ASSERT_TRUE(table.Run(160));
    EXPECT_EQ(view->GetZoom(), 200);
    ASSERT_TRUE(table.Run(160));
    EXPECT_EQ(view->GetZoom(), 400);
    EXPECT_FALSE(table.State(160).enabled);
    ASSERT_TRUE(table.Run(189));
    EXPECT_EQ(view->GetZoom(), 25);
    EXPECT_TRUE(table.State(189).checked);
    EXPECT_FALSE(table.Run(161)) << "25 % is the smallest step";
}

TEST_F(EditingCommands, LoadingScreenSceneIsEnteredAndLeft)
{
    CMainFrame frame;
    CCamView* view = OpenProject(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [Demo]");
    glimpser& document = *view->GetDocument();
    CommandTable& table = frame.commands();
    ASSERT_TRUE(table.Run(324));
    EXPECT_EQ(view->GetScene(), 1);
    EXPECT_EQ(document.loading_screen_on, 1);
    EXPECT_EQ(CountOfKind(document, SHAP_RECTBAR), 1);
    // The loading bar it makes is a change of the project, which the title
    // shows.
    EXPECT_EQ(frame.windowTitle(), "[Loading screen] - Kelvaro - [Demo*]");
    EXPECT_FALSE(table.State(324).enabled) << "already in the scene";
    EXPECT_FALSE(table.State(32796).enabled) << "notes belong to the movie scene";

    ASSERT_TRUE(table.Run(32886));
    EXPECT_EQ(view->GetScene(), 0);
    EXPECT_EQ(frame.windowTitle(), "Kelvaro - [Demo*]");
    ASSERT_TRUE(table.Run(324));
    EXPECT_EQ(CountOfKind(document, SHAP_RECTBAR), 1) << "the loading bar is made once";
    ASSERT_TRUE(table.Run(32886));

    ASSERT_TRUE(table.Run(327));
    EXPECT_EQ(document.loading_screen_on, 0);
    EXPECT_EQ(CountOfKind(document, SHAP_RECTBAR), 1) << "its objects stay";
    // The play bar is removed with or without a loading screen.
    document.control_bar_style = 2;
    EXPECT_TRUE(table.State(331).enabled);
    ASSERT_TRUE(table.Run(331));
    EXPECT_EQ(document.control_bar_style, 0);
    EXPECT_FALSE(table.State(331).enabled) << "no play bar to remove";
}

TEST_F(EditingCommands, TwoInsertsInARowOpenOneDialog)
{
    CMainFrame frame;
    CCamView* view = OpenProject(frame);
    ASSERT_NE(view, nullptr);
    CommandTable& table = frame.commands();

    // Every dialog that opens is recorded and cancelled.
    std::vector<std::string> dialogs;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs.push_back(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    });
    closer.start(10);

    ASSERT_TRUE(table.Run(32803)); // text
    EXPECT_EQ(view->GetToolMode(), 12) << "the tool shows at once";
    table.Run(32796); // note, within the delay
    EXPECT_EQ(view->GetToolMode(), 12) << "the second insert is ignored";
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return dialogs.size() == 1; }));

    // Had the note been kept, its dialog would come before the next one.
    ASSERT_TRUE(table.Run(32803));
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return dialogs.size() == 2; }));
    EXPECT_EQ(dialogs[0], dialogs[1]);
}

// Marks the range from..to (ms) on the strip with two Ctrl+clicks, as a user does.
void MarkRange(StripModel& strip, int from, int to)
{
    for (int t : { from, to }) {
        const Point p { strip.scale().CellLeftOf(t) + 2, 12 };
        strip.Press(p);
        strip.Release(p, true);
    }
}

// A recording of 40 frames in the project folder `name`, made ready by
// `prepare` (sound files in the folder, objects) and opened in the frame.
void OpenCutRecording(CMainFrame& frame, const fs::path& root, const std::string& name,
    const std::function<void(glimpser&)>& prepare = {})
{
    kvtest::SyntheticOptions options;
    options.frames = 40;
    options.samplesPerFrame = 0;
    std::unique_ptr<glimpser> recording = kvtest::syntheticRecording(options);
    recording->folder = (root / name).string();
    recording->name = name;
    fs::create_directories(recording->folder);
    if (prepare)
        prepare(*recording);
    ASSERT_TRUE(recording->save());
    frame.resize(1000, 800);
    frame.show();
    ASSERT_TRUE(frame.OpenProjectFile(recording->file_path().string(), false));
}

TEST_F(EditingCommands, DeleteCutsTheMarkedRangeAfterYes)
{
    CMainFrame frame;
    OpenCutRecording(frame, m_root.path(), "Cut");
    CCamView* view = frame.activeView();
    ASSERT_NE(view, nullptr);
    glimpser& document = *view->GetDocument();
    const uint32_t length = document.end_time - document.start_time;
    ASSERT_GT(length, 1500u);
    StripModel& strip = TimelineHost()->strip()->model();
    MarkRange(strip, 500, 1000);
    uint32_t low = 0, high = 0;
    ASSERT_TRUE(strip.GetSelectedRange(low, high));
    EXPECT_TRUE(frame.commands().State(206).enabled) << "a marked range can be deleted";

    // No: the movie and its saved mark stay.
    view->SetModified(false);
    m_services.queueAnswer(IDNO);
    ASSERT_TRUE(frame.commands().Run(206));
    EXPECT_EQ(document.end_time - document.start_time, length);
    EXPECT_FALSE(view->IsModified());
    ASSERT_TRUE(strip.GetSelectedRange(low, high));

    m_services.queueAnswer(IDYES);
    ASSERT_TRUE(frame.commands().Run(206));
    EXPECT_EQ(m_services.boxTexts().back(), "Are you sure to delete this part of movie?");
    EXPECT_EQ(document.end_time - document.start_time, length - (high - low));
    EXPECT_FALSE(strip.GetSelectedRange(low, high)) << "the cut range is no longer marked";
    EXPECT_EQ(view->GetDocument(), &document);
}

// A cut whose sound files cannot be written (the disk is full) says so and
// leaves the movie, the Undo list and the saved mark as they were.
TEST_F(EditingCommands, AFailedCutKeepsTheUndoListAndTheSavedMark)
{
    CMainFrame frame;
    OpenCutRecording(frame, m_root.path(), "Full", [](glimpser& recording) {
        kvtest::makeToneWav(fs::path(recording.folder) / "voice.wav", 22050, 1, 16, 3.0);
        auto sound
            = std::make_unique<SSoundA>(int32_t(recording.start_time), int32_t(recording.start_time + 3000));
        sound->fileName = "voice.wav";
        projectObjectsOf(recording)->Shapes().AddLast(std::move(sound));
    });
    CCamView* view = frame.activeView();
    ASSERT_NE(view, nullptr);
    AddRect(*view, 10, 40);
    ASSERT_TRUE(view->CanUndo());
    view->SetModified(false);
    glimpser& document = *view->GetDocument();
    const uint32_t length = document.end_time - document.start_time;
    MarkRange(TimelineHost()->strip()->model(), 500, 1000);

    m_services.queueAnswer(IDYES);
    {
        kvtest::FileSizeLimit full(4096);
        ASSERT_TRUE(frame.commands().Run(206));
    }
    ASSERT_EQ(m_services.boxTexts().size(), 2u);
    EXPECT_NE(m_services.boxTexts().back().find("could not be written"), std::string::npos)
        << m_services.boxTexts().back();
    EXPECT_EQ(document.end_time - document.start_time, length);
    EXPECT_EQ(view->GetDocument(), &document);
    EXPECT_TRUE(view->CanUndo());
    EXPECT_FALSE(view->IsModified());
}

TEST(OpenInBrowser, TheTargetIsOneArgumentWhateverItHolds)
{
    const QString odd = "/tmp/my page; rm -rf ~ \"x\".html";
    const BrowserLaunch launch = BrowserCommand(odd);
    EXPECT_EQ(launch.program, "xdg-open");
    ASSERT_EQ(launch.arguments.size(), 1);
    EXPECT_EQ(QUrl(launch.arguments[0]).toLocalFile(), odd);
    EXPECT_EQ(BrowserCommand("https://example.org/a b").arguments.size(), 1);
}

} // namespace
} // namespace kv
