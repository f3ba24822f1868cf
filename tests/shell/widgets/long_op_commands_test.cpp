// The long operations' commands on the main frame (offscreen): the finished
// copy takes the project's place in its window, marked modified, and the
// open project was never the one worked on.
#include "shell/commands/widgets/long_op_commands.h"

#include "../../core/document/movie_fixture.h"
#include "core/document/change_finder.h"
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/object_edit_scope.h"
#include "objects/object_history.h"
#include "objects/s_rect.h"
#include "objects/s_sound_a.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/mdi_cam_child.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/row_editing/timeline_moves.h"
#include "views/widgets/cam_view.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test opens a small saved movie in a real main frame and runs a command on it, while message
// boxes go to a fake that counts them and hands out queued answers. The objects factory is state
// outside the fixture: the constructor keeps the previous one and the destructor puts it back, so
// that later fixtures do not run with this one's.
class LongOpCommands : public ::testing::Test {
protected:
    LongOpCommands()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
    }
    ~LongOpCommands() override { setDocumentObjectsFactory(m_previousObjects); }

    // Saves the movie as demo/demo under the temporary root and returns only its path. The
    // glimpser built here dies on return, so what a test finds in its window was read from disk.
    // The save is checked with EXPECT because an ASSERT cannot be used in a function that returns
    // a value.
    fs::path MakeMovie()
    {
        glimpser movie;
        kvtest::buildMovie(movie);
        movie.folder = (m_root / "demo").string();
        movie.name = "demo";
        fs::create_directories(movie.folder);
        EXPECT_TRUE(movie.save());
        return movie.file_path();
    }

    // The order matters: the fake services are constructed with the program folder's path, and
    // m_installed with the services. Destruction runs the other way, so m_installed goes while the
    // services it was given still exist.
    kvtest::TempDir m_programFolder;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    kvtest::TempDir m_root;
    DocumentObjectsFactory m_previousObjects;
};

TEST_F(LongOpCommands, AResizedCopyTakesTheProjectsPlace)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenProjectFile(MakeMovie().string(), false));
    CMDICamChild* window = frame.activeProjectWindow();
    ASSERT_TRUE(window);
    const glimpser* before = window->document();
    EXPECT_FALSE(window->view()->IsModified());

    ASSERT_TRUE(ResizeActiveMovie(frame, 48, 32, true));
    ASSERT_EQ(frame.activeProjectWindow(), window);
    const glimpser* after = window->document();
    // The replaced document may be gone by now, so the old pointer serves only to compare
    // addresses and must not be read through.
    EXPECT_NE(after, before);
    EXPECT_EQ(window->view()->GetDocument(), after);
    EXPECT_EQ(after->capture_rect.width(), 48);
    EXPECT_EQ(after->capture_rect.height(), 32);
    EXPECT_EQ(after->frame_count(), 12);
    EXPECT_TRUE(window->view()->IsModified());
    EXPECT_EQ(window->view()->GetPosition(), 0u);

    // A size the movie cannot take leaves it as it is, and says so.
    EXPECT_FALSE(ResizeActiveMovie(frame, 0, 0, false));
    EXPECT_EQ(window->document(), after);
    // The count covers the whole test: the one text belongs to the refused 0 by 0, so the resize
    // that succeeded showed none.
    EXPECT_EQ(m_services.boxTexts().size(), 1u);
}

TEST_F(LongOpCommands, TheUndoListStaysUnlessACommandMustEmptyItAndSaidSoFirst)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenProjectFile(MakeMovie().string(), false));
    CMDICamChild* window = frame.activeProjectWindow();
    ASSERT_TRUE(window);
    {
        // The braces end the edit scope before CanUndo is asked below, so that the added shape is
        // one finished step named "Move".
        ObjectEditScope step(window->document(), "Move");
        auto box = std::make_unique<SRect>(0, 1000);
        box->x2 = box->y2 = 10;
        projectObjectsOf(*window->document())->Shapes().AddLast(std::move(box));
    }
    // The view outlives the exchange of documents, so this reference stays good throughout, while
    // the document is fetched from the window again after each command.
    CCamView& view = *window->view();
    ASSERT_TRUE(view.CanUndo());
    const glimpser* movie = window->document();
    const Rect area = movie->capture_rect;

    // The movie's own size changes nothing, and asks nothing.
    EXPECT_TRUE(ResizeActiveMovie(frame, area.width(), area.height(), false));
    EXPECT_EQ(window->document(), movie);
    EXPECT_EQ(m_services.boxCount(), 0u);
    EXPECT_TRUE(view.CanUndo());

    // Another size says first that the lists go; No keeps the movie and them.
    m_services.queueAnswer(IDNO);
    EXPECT_FALSE(ResizeActiveMovie(frame, 48, 32, false));
    ASSERT_EQ(m_services.boxCount(), 1u);
    EXPECT_NE(m_services.boxTexts().front().find("This cannot be undone"), std::string::npos);
    EXPECT_EQ(window->document(), movie);
    EXPECT_TRUE(view.CanUndo());

    // Compressing repacks the frames only: the objects and their steps stay.
    ASSERT_TRUE(CompressActiveMovie(frame));
    EXPECT_NE(window->document(), movie) << "the compressed copy took the project's place";
    EXPECT_TRUE(view.CanUndo());
    // The copy is another document, yet its history still names the step made on the first one, so
    // the history moved along with the objects.
    EXPECT_EQ(HistoryOf(window->document())->UndoName(), "Move");
    // Undo has to act on the objects of the document now in the window: its one shape goes, from 1
    // to 0.
    view.Undo();
    EXPECT_EQ(projectObjectsOf(*window->document())->Shapes().objects.size(), 0u);
    EXPECT_TRUE(view.CanRedo());

    // Yes: the movie is scaled and the lists start afresh.
    m_services.queueAnswer(IDYES);
    // After the Undo above, "Move" waits in the redo list and the undo list is empty. A resize
    // therefore has to clear the redo list too, which the CanRedo check below shows.
    EXPECT_TRUE(ResizeActiveMovie(frame, 48, 32, false));
    EXPECT_EQ(window->document()->capture_rect.width(), 48);
    EXPECT_FALSE(view.CanUndo());
    EXPECT_FALSE(view.CanRedo());
}

// Compress Movie packs the frames anew, into other numbers of blocks: a
// frame dragged and a frame switched off before it still go back with Undo,
// each step doing what it names, and come again with Redo.
TEST_F(LongOpCommands, FrameStepsTakenBeforeCompressStillDoWhatTheyName)
{
    // Every large block is cut in two halves, and those again.
    const ChangeFinder previous
        = setChangeFinder([](const Surface&, const Surface&, const Rect& a, int, std::array<Rect, 2>& out) {
              // An area from 0 to 40 gives middle 20 and the halves 0 to 20 and 20 to 40, which
              // share an edge and leave no gap. The 2 returned is the number of rectangles filled
              // in.
              const int middle = (a.left + a.right) / 2;
              out = { Rect { a.left, a.top, middle, a.bottom }, Rect { middle, a.top, a.right, a.bottom } };
              return 2;
          });
    // A shared_ptr made with a deleter runs it even for a null pointer, so the previous finder
    // comes back also when an ASSERT leaves the test early. Being declared before the frame, it is
    // destroyed after it.
    const std::shared_ptr<void> restore(nullptr, [&](void*) { setChangeFinder(previous); });
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenProjectFile(MakeMovie().string(), false));
    CMDICamChild* window = frame.activeProjectWindow();
    ASSERT_TRUE(window);
    CCamView& view = *window->view();
    const std::vector<uint32_t> recorded = kvtest::frameTimes(*window->document());
    {
        ObjectEditScope step(window->document(), "Move Frame");
        MoveFrame(*window->document(), 3, recorded[3] + 300);
    }
    const std::vector<uint32_t> dragged = kvtest::frameTimes(*window->document());
    // No edit scope is opened here, unlike for the move above: SwitchFrame leaves its own step,
    // the "Hide Frame" that is undone first below.
    SwitchFrame(*window->document(), *window->document()->frames[5]);
    // Frame 4 is touched by neither step, so a different count after compressing can only come
    // from the new packing.
    const int blocksBefore = window->document()->frames[4]->count;

    ASSERT_TRUE(CompressActiveMovie(frame));
    // Taken after the compress, since the document from before has been replaced. Undo and Redo
    // change this copy in place, so the reference holds to the end of the test.
    const glimpser& packed = *window->document();
    ASSERT_NE(packed.frames[4]->count, blocksBefore) << "the large block was cut";
    ASSERT_TRUE(packed.frames[5]->isOff());

    EXPECT_EQ(view.Undo(), "Hide Frame");
    EXPECT_FALSE(packed.frames[5]->isOff());
    // Switching the frame back on must also bring blocks to draw, not just clear the off state.
    EXPECT_GT(packed.frames[5]->count, 0);
    EXPECT_EQ(view.Undo(), "Move Frame");
    // All times are compared, not only frame 3's, so a step that put back the wrong frame would
    // show.
    EXPECT_EQ(kvtest::frameTimes(packed), recorded);
    EXPECT_FALSE(view.CanUndo());
    EXPECT_EQ(view.Redo(), "Move Frame");
    EXPECT_EQ(kvtest::frameTimes(packed), dragged);
    EXPECT_EQ(view.Redo(), "Hide Frame");
    EXPECT_TRUE(packed.frames[5]->isOff());
}

TEST_F(LongOpCommands, CompressReportsTheSizes)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenProjectFile(MakeMovie().string(), false));
    ASSERT_TRUE(CompressActiveMovie(frame));
    ASSERT_EQ(m_services.boxTexts().size(), 1u);
    const std::string text = m_services.boxTexts().front();
    // rfind with start position 0 can match only at the very beginning, so this tests for a
    // prefix; the sizes that follow are left open.
    EXPECT_EQ(text.rfind("Movie size before compress: ", 0), 0u) << text;
    EXPECT_EQ(frame.activeProjectWindow()->document()->frame_count(), 12);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST_F(LongOpCommands, DubTogglesAndAddsTheRecordedSoundAtThePosition)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenProjectFile(MakeMovie().string(), false));
    // Takes the name demo.wav beforehand, so the new recording has to choose another, demo1.wav,
    // and leave this file alone.
    std::ofstream(m_root / "demo" / "demo.wav") << "an older narration";
    const size_t objects = frame.currentDocument()->objects->objectCount();
    // Command 800 is a toggle: this run starts the narration and the next one ends it. Its checked
    // state tells whether recording really began.
    ASSERT_TRUE(frame.commands().Run(800));
    if (!frame.commands().State(800).checked) {
        // No recording device here: the reason is shown and nothing changes.
        EXPECT_EQ(m_services.boxTexts().size(), 1u);
        EXPECT_EQ(frame.currentDocument()->objects->objectCount(), objects);
        return;
    }
    // The movie plays, silently, while the narration records.
    CCamView* view = frame.activeView();
    ASSERT_TRUE(view);
    // The movie is short and may have run out already, so being at the end counts as having
    // played.
    EXPECT_TRUE(view->IsPlaying() || view->IsAtEnd());
    EXPECT_TRUE(view->IsPlaySoundOn()) << "the view's sound is back on for later playbacks";
    // SDL's dummy driver records silence as time passes.
    kvtest::deliverEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(frame.commands().Run(800));
    EXPECT_FALSE(frame.commands().State(800).checked);
    EXPECT_FALSE(view->IsPlaying());
    if (!fs::exists(m_root / "demo" / "demo1.wav")) {
        EXPECT_EQ(m_services.boxTexts().size(), 1u) << "nothing recorded: said so";
        EXPECT_EQ(frame.currentDocument()->objects->objectCount(), objects);
        return;
    }
    ASSERT_EQ(frame.currentDocument()->objects->objectCount(), objects + 1);
    // The new sound object is expected to have the focus, which is how the test gets hold of it
    // without searching the document.
    const auto* sound = dynamic_cast<const SSoundA*>(view->GetFocusObject());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->fileName, "demo1.wav") << "demo.wav was taken";
    // Dubbing began with the movie at its start, so the sound belongs there and not where playback
    // had got to when it was stopped.
    EXPECT_EQ(uint32_t(sound->startTime), frame.currentDocument()->start_time);
    EXPECT_TRUE(view->IsModified());
}

TEST_F(LongOpCommands, ANarrationEndsWhenItsProjectWindowGoes)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.OpenProjectFile(MakeMovie().string(), false));
    ASSERT_TRUE(frame.commands().Run(800));
    if (!frame.commands().State(800).checked)
        GTEST_SKIP() << "no recording device here";
    QPointer<CMDICamChild> window = frame.activeProjectWindow();
    // Deleting the window outright passes by both the close question and the second run of the
    // command, so the narration has to notice by itself that its project is gone.
    delete window.data();
    // The end may need events to be delivered first, hence the wait; it fails if dubbing is still
    // on when the wait runs out.
    ASSERT_TRUE(kvtest::deliverEventsUntil([] { return !IsDubbing(); })) << "the microphone stays open";
    EXPECT_FALSE(frame.commands().State(800).checked);
    EXPECT_FALSE(fs::exists(m_root / "demo" / "demo1.wav"));
}

} // namespace
} // namespace kv
