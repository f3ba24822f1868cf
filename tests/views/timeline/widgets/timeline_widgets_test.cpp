// The timeline's widgets driven as a user drives them: mouse events on the
// strip and the rows, with a fake editing view that records what it is told.
#include "views/widgets/timeline/frame_label_dlg.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/move_to_time_dlg.h"
#include "views/widgets/timeline/obj_view.h"
#include "views/widgets/timeline/object_tree.h"
#include "views/widgets/timeline/time_line_view.h"

#include "../timeline_fixture.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/wave_bytes.h"
#include "support/widget_test_app.h"
#include "views/timeline/timeline_view_port.h"
#include "views/timeline/waveform_load_notes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

namespace kv {
namespace {

struct FakeView : TimelineViewPort {
    glimpser* Document() const override { return document; }
    void Seek(uint32_t t) override { seeks.push_back(t); }
    void SetModified(bool m) override { modified = m; }
    void ClearMultiSelection() override { ++cleared; }
    void SetFocusObject(Shap* object) override { focus.push_back(object); }
    void AddToSelection(Shap* object) override { added.push_back(object); }
    void TimelineEdited(bool) override { modified = true; }

    glimpser* document = nullptr;
    std::vector<uint32_t> seeks;
    bool modified = false;
    int cleared = 0;
    std::vector<Shap*> focus;
    std::vector<Shap*> added;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButtons buttons
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &event);
}

void Click(QWidget* w, QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
{
    Mouse(w, QEvent::MouseButtonPress, p, button, mods);
    Mouse(w, QEvent::MouseButtonRelease, p, button, mods);
}

// The application comes before the fixture's widgets.
struct WithApp {
    WithApp() { kvtest::widgetTestApp(); }
};

struct TimelineWidgets : ::testing::Test, WithApp {
    TimelineWidgets()
    {
        rect = project.addObject(SHAP_RECT, 1000, 3000); // 0 to 2 s of the movie
        later = project.addObject(SHAP_ELLIPS, 20000, 30000);
        view.document = project.doc.get();
        host.resize(900, 200);
        host.show();
        host.SetProject(&view, 0);
        kvtest::deliverEventsUntil([&] { return host.strip()->width() == 898; });
        view.seeks.clear();
    }
    ~TimelineWidgets() override { host.ReleaseProject(); }
    int X(int32_t t) const { return host.strip()->model().scale().XOf(t); }

    kvtest::TimelineProject project { 1000, 60000 };
    Shap* rect;
    Shap* later;
    FakeView view;
    CTimeLineView host;
};

TEST_F(TimelineWidgets, ClickingAndDraggingOnTheStripMovesTheViewAndCtrlDragSetsARange)
{
    CFrameTitleTip* strip = host.strip();
    EXPECT_EQ(CurrentTimelineStrip(), strip);
    Click(strip, { 400, 12 });
    EXPECT_EQ(view.seeks, std::vector<uint32_t> { 2000 });
    EXPECT_EQ(CurrentTimelineStrip()->GetPosition(), 2000u);
    EXPECT_EQ(host.rows()->model().position, 2000);

    // Dragging the position handle makes the view follow.
    view.seeks.clear();
    Mouse(strip, QEvent::MouseButtonPress, { X(2000) - 3, 12 }, Qt::LeftButton);
    Mouse(strip, QEvent::MouseMove, { 500, 12 }, Qt::LeftButton);
    Mouse(strip, QEvent::MouseButtonRelease, { 520, 12 }, Qt::LeftButton);
    ASSERT_GE(view.seeks.size(), 2u);
    EXPECT_EQ(view.seeks.back(), 3000u); // (520 − 152) × 100 / 12 = 3066

    // A drag over the ruler selects a range; the rows show it too.
    Mouse(strip, QEvent::MouseButtonPress, { 300, 12 }, Qt::LeftButton, Qt::ControlModifier);
    Mouse(strip, QEvent::MouseMove, { 400, 12 }, Qt::LeftButton, Qt::ControlModifier);
    Mouse(strip, QEvent::MouseButtonRelease, { 400, 12 }, Qt::LeftButton, Qt::ControlModifier);
    uint32_t low = 0, high = 0;
    ASSERT_TRUE(CurrentTimelineStrip()->GetSelectedRange(low, high));
    EXPECT_EQ(low, 1100u);
    EXPECT_EQ(high, 2000u);
    EXPECT_EQ(view.seeks.back(), 2000u);
}

// The rows' scroll bar shows where the ruler stands: at its left end at the
// recording's start, at its right end where the recording's end shows, and
// moving its thumb to either end scrolls the ruler there.
TEST_F(TimelineWidgets, TheScrollBarFollowsThePositionToEitherEndOfTheRecording)
{
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : host.rows()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal)
            bar = b;
    ASSERT_NE(bar, nullptr);
    kvtest::deliverEventsUntil([&] { return bar->isVisible(); });
    ASSERT_TRUE(bar->isVisible());
    CFrameTitleTip* strip = host.strip();
    const int right = strip->width() - strip->style()->pixelMetric(QStyle::PM_ScrollBarExtent);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        strip->SetPosition(60000, true); // Control > End
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_GT(bar->maximum(), 0);
        const int endX = X(60000);
        EXPECT_LE(endX + 32, right) << "the end shows";
        EXPECT_GT(endX + 32 + 12, right) << "and nothing after it but the margin";
        strip->SetPosition(0, true); // Control > Beginning
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(strip->model().scale().origin, 0);
    }

    bar->setSliderPosition(bar->maximum()); // the thumb dragged to the right end
    EXPECT_EQ(strip->model().scale().origin, bar->maximum() * 100);
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int i = 0; i < 5; ++i)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), bar->maximum()) << "no further than the end";
    EXPECT_EQ(strip->model().scale().origin, bar->maximum() * 100);
}

TEST_F(TimelineWidgets, ARightClickOffersTheFlagMenu)
{
    CFrameTitleTip* strip = host.strip();
    QMenu* shown = nullptr;
    QObject::connect(strip, &CFrameTitleTip::stripMenuShown, [&](QMenu* m) { shown = m; });
    Click(strip, { 400, 12 }, Qt::RightButton);
    ASSERT_TRUE(shown);
    QStringList texts;
    for (QAction* a : shown->actions())
        texts << a->text();
    EXPECT_EQ(texts,
        (QStringList { "&Insert stop flag", "Insert &action...", "Modify action...", "Insert frame label...",
            "Rename frame label...", "&Delete flag", "Next flag", "Prev flag", "&Remove All flag" }));
    EXPECT_FALSE(shown->actions()[2]->isEnabled()); // no action at the position
    EXPECT_EQ(view.seeks.back(), uint32_t(strip->model().scale().DragTimeAt(400 - 6) / 100 * 100));

    shown->actions()[0]->trigger(); // insert a stop flag at the position
    EXPECT_EQ(project.doc->stop_flags.size(), 1u);
    EXPECT_TRUE(view.modified);
    shown->close();
}

TEST_F(TimelineWidgets, AClickOnARowSelectsItsObjectInTheView)
{
    CObjectTree* rows = host.rows();
    ASSERT_EQ(rows->model().rows().size(), 4u);
    rows->repaint();
    Click(rows, { 60, 22 + 11 }); // the rectangle's row
    EXPECT_EQ(view.cleared, 1);
    ASSERT_EQ(view.focus.size(), 1u);
    EXPECT_EQ(view.focus[0], rect);
    EXPECT_TRUE(rows->model().rows()[1]->selected);

    Click(rows, { 60, 44 + 11 }, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(view.added, std::vector<Shap*> { later });
    EXPECT_TRUE(rows->model().rows()[1]->selected);
    EXPECT_TRUE(rows->model().rows()[2]->selected);

    Click(rows, { 60, 11 }); // the Mouse row: no object
    EXPECT_EQ(view.focus.back(), nullptr);
    EXPECT_TRUE(rows->IsMouseRowSelected());
}

TEST_F(TimelineWidgets, DraggingAnObjectBarMovesItAndItsEndStops100msAfterItsStart)
{
    CObjectTree* rows = host.rows();
    rows->grab(); // painting places the bars' handles
    const int mid = 22 + 11; // the rectangle's row
    const int32_t start = rect->startTime;
    // The end handle lies on the bar's painted end, 5 pixels right of its time.
    Mouse(rows, QEvent::MouseButtonPress, { X(2000) + 5, mid }, Qt::LeftButton);
    Mouse(rows, QEvent::MouseMove, { X(0), mid }, Qt::LeftButton);
    Mouse(rows, QEvent::MouseButtonRelease, { X(0), mid }, Qt::LeftButton);
    EXPECT_EQ(rect->startTime, start);
    EXPECT_EQ(rect->endTime, start + 100);
    EXPECT_TRUE(view.modified);

    // The body moves the whole object, never before the movie's start.
    rows->grab(); // painting places the bars' handles
    Mouse(rows, QEvent::MouseButtonPress, { X(0) + 1, mid }, Qt::LeftButton);
    Mouse(rows, QEvent::MouseMove, { X(1000) + 1, mid }, Qt::LeftButton);
    Mouse(rows, QEvent::MouseButtonRelease, { X(1000) + 1, mid }, Qt::LeftButton);
    EXPECT_EQ(rect->startTime, start + 1000);
    EXPECT_EQ(rect->endTime, start + 1100);
}

TEST_F(TimelineWidgets, TheBoxesOfAnObjectRowSwitchItsVisibilityAndLock)
{
    CObjectTree* rows = host.rows();
    rows->grab(); // painting places the boxes
    const TreeRow& row = *rows->model().rows()[1];
    ASSERT_EQ(row.object, rect);
    auto centre = [](const Rect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    Click(rows, centre(row.eyeBox));
    EXPECT_EQ(rect->visible, 0);
    EXPECT_TRUE(view.modified);
    Click(rows, centre(row.lockBox));
    EXPECT_EQ(rect->streaming, 1);
    Click(rows, centre(row.eyeBox));
    Click(rows, centre(row.lockBox));
    EXPECT_EQ((std::array { rect->visible, rect->streaming }), (std::array { 1, 0 }));
}

TEST_F(TimelineWidgets, TipsShowAfterTheirDelayOnlyForObjectsOffScreenAndAPressHidesThem)
{
    CObjectTree* rows = host.rows();
    rows->repaint();
    // The rectangle is on screen at 0 ms: no tip.
    Mouse(rows, QEvent::MouseMove, { 60, 22 + 11 }, Qt::NoButton);
    EXPECT_TRUE(!ObjectTipWindow() || !ObjectTipWindow()->armed());

    // The ellipse is not: its tip shows after 800 ms, not before.
    QElapsedTimer timer;
    timer.start();
    Mouse(rows, QEvent::MouseMove, { 60, 44 + 11 }, Qt::NoButton);
    ASSERT_TRUE(ObjectTipWindow());
    EXPECT_EQ(ObjectTipWindow()->object(), later);
    ASSERT_TRUE(kvtest::deliverEventsUntil([] { return ObjectTipWindow()->isVisible(); }));
    EXPECT_GE(timer.elapsed(), 795);

    // Any press hides it at once.
    Mouse(host.strip(), QEvent::MouseButtonPress, { 20, 12 }, Qt::RightButton);
    EXPECT_FALSE(ObjectTipWindow()->isVisible());
    Mouse(host.strip(), QEvent::MouseButtonRelease, { 20, 12 }, Qt::RightButton);

    // Switched off, no tip is asked for.
    SetObjectTipsOn(false);
    Mouse(rows, QEvent::MouseMove, { 61, 44 + 11 }, Qt::NoButton);
    EXPECT_FALSE(ObjectTipWindow()->armed());
    SetObjectTipsOn(true);
    HideObjectTip();
}

TEST_F(TimelineWidgets, TheFrameLabelDialogProposesTheFirstFreeName)
{
    project.addMarker(ACTION_LABEL, 1000, "Label0");
    CFrameLabelDlg dlg(project.doc.get());
    dlg.accept();
    EXPECT_EQ(dlg.GetName(), "Label1");
}

TEST_F(TimelineWidgets, MovingToAFrameKeepsStartAndDurationInTheMovie)
{
    project.addMarker(ACTION_LABEL, 1000 + 5000, "five");
    CMoveToTimeDlg dlg(project.doc.get(), 59000, 3000);
    dlg.ToTheEnd();
    EXPECT_EQ(dlg.start(), 57000);
    dlg.OverAllFrames();
    EXPECT_EQ(dlg.duration(), 3000);
    dlg.ResumeStart();
    dlg.ToTheHead();
    dlg.DurationToLabelAt(1); // "five", after the start
    EXPECT_EQ(dlg.duration(), 5000);
    dlg.StartAtLabel(2); // "End"
    dlg.OverAllFrames(); // never below 100 ms
    EXPECT_EQ(dlg.duration(), 100);
    dlg.DurationToLabelAt(1); // before the start: the distance
    EXPECT_EQ(dlg.duration(), 55000);
    dlg.ResumeDuration();
    EXPECT_EQ(dlg.duration(), 3000);

    // Times typed off the grid the project file keeps are taken down to it.
    CMoveToTimeDlg typed(project.doc.get(), 837, 1013);
    EXPECT_EQ(typed.start(), 800);
    EXPECT_EQ(typed.duration(), 1000);
    CMoveToTimeDlg brief(project.doc.get(), 0, 40);
    EXPECT_EQ(brief.duration(), 100);
}

// Sounds of a form the rows cannot show, opened together: one box names
// them all, however many there are, once all of them are in.
TEST(TimelineSoundNotes, AProjectsUnshownSoundsAreToldInOneBox)
{
    kvtest::widgetTestApp();
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    kvtest::TimelineProject project { 1000, 60000 };
    using namespace kvtest::wavefile;
    // Compressed forms (GSM 6.10, MPEG layer 3 in a WAVE file) and a good sound.
    for (auto [name, tag] : { std::pair { "gsm.wav", 0x31 }, std::pair { "mp3.wav", 0x55 } }) {
        const Bytes bytes
            = riff({ chunk("fmt ", fmtBody(uint16_t(tag), 1, 8000, 0)), chunk("data", Bytes(650, 1)) });
        std::ofstream(project.dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        project.addSound(name, 1000);
    }
    project.writeTone("tone.wav", 22050, 1.0, 8000);
    project.addSound("tone.wav", 2000);
    FakeView view;
    view.document = project.doc.get();
    CTimeLineView host;
    host.resize(900, 200);
    host.show();
    host.SetProject(&view, 0);
    auto loading = [&] {
        for (const auto& row : host.rows()->model().rows())
            if (row->waveTicket != 0)
                return true;
        return false;
    };
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return !loading() && !services.boxTexts().empty(); }));
    QCoreApplication::processEvents(); // anything posted with the last load
    const std::vector<std::string> boxes = services.boxTexts();
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    for (const char* name : { "gsm.wav", "mp3.wav" })
        EXPECT_NE(boxes[0].find(name), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("tone.wav"), std::string::npos) << boxes[0];
    host.ReleaseProject();
}

// The notes of one set of loads: only the last load's report gives the box,
// and a row that went meanwhile is not named.
TEST(TimelineSoundNotes, TheLastLoadOfASetGivesTheBox)
{
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed(services);
    WaveformLoadNotes notes(4);
    EXPECT_EQ(notes.Arrived("/p/odd.wav", false, "it holds 12-bit samples", true), "");
    EXPECT_EQ(notes.Arrived("/p/gone.wav", false, "it is compressed", false), "");
    EXPECT_EQ(notes.Arrived("/p/fine.wav", false, "", true), "");
    const std::string text = notes.Arrived("/p/fifo.wav", true, "", true);
    EXPECT_NE(text.find("odd.wav: it holds 12-bit samples."), std::string::npos) << text;
    EXPECT_NE(text.find("/p/fifo.wav"), std::string::npos) << text;
    EXPECT_EQ(text.find("gone.wav"), std::string::npos) << text;
    EXPECT_EQ(text.find("fine.wav"), std::string::npos) << text;

    WaveformLoadNotes quiet(1);
    EXPECT_EQ(quiet.Arrived("/p/fine.wav", false, "", true), "") << "nothing to say: no box";
}

} // namespace
} // namespace kv
