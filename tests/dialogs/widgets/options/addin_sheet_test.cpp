// The Options sheet on the offscreen platform: every control shows its
// profile value, OK writes each one back, the click-written boxes are put
// back by Cancel, and Cancel writes nothing else.
#include "dialogs/widgets/capture/capture_set_dlg.h"
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/options/addin_sheet.h"
#include "platform/memory_grabber.h"
#include "platform/profile_register.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>

namespace kv {
namespace {

// Gives each test a scoped profile and scripted answers in place of modal windows. The message
// box, the folder picker and the sound device check are shared by all sheets, so SetUp swaps them
// and TearDown puts the previous ones back.
class OptionsSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        // Message boxes go to the fake services, which keep their texts for boxTexts(), so no
        // modal box waits for a user.
        m_previousBox = SetMessageBoxFunction([this](QWidget*, const std::string& text, unsigned style) {
            return services.ShowMainMessageBox(text, style);
        });
        // The lambda reads `picked` when the picker is called, so a test can set the answer right
        // before it clicks Browse.
        m_previousPicker = SetFolderPickerFunction(
            [this](QWidget*, const QString&, const std::string&) { return picked; });
        m_previousDevices = CAddinDlg::SetSoundDevicesCheck([this] { return soundDevices; });
    }
    // The three lambdas capture this fixture, so they have to be replaced before it is destroyed.
    void TearDown() override
    {
        CAddinDlg::SetSoundDevicesCheck(m_previousDevices);
        SetMessageBoxFunction(m_previousBox);
        SetFolderPickerFunction(m_previousPicker);
    }

    // Every value either page reads or writes.
    static std::map<std::string, int> intValues()
    {
        // The fallback -12345 marks a setting that has nothing stored. Writing a setting's
        // ordinary default therefore still changes the map, and a comparison of two maps notices
        // it.
        std::map<std::string, int> values;
        for (const IntSetting* s : { &setting::capture_type, &setting::begin_ac, &setting::begin_key,
                 &setting::end_ac, &setting::end_key, &setting::is_record_sound, &setting::capture_rate,
                 &setting::record_tips, &setting::record_sound, &setting::ex_nbits, &setting::ex_nfrequency,
                 &setting::ex_wavesound, &setting::ppt_width, &setting::ppt_height, &setting::ppt_fullscreen,
                 &setting::ppt_hidemouse, &setting::ppt_showmode, &setting::ppt_show_note })
            values[std::string(s->name)] = ReadSetting(*s, -12345);
        return values;
    }

    kvtest::FakeAppServices services;
    // Holds a reference to `services`, so it has to be declared after it and is destroyed first.
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    std::string picked;
    bool soundDevices = true;

private:
    std::function<bool()> m_previousDevices;
    MessageBoxFunction m_previousBox;
    FolderPickerFunction m_previousPicker;
};

TEST_F(OptionsSheet, TheOptionsShowThreePagesAndTheAddinsTwo)
{
    CAddinSheet options(QStringLiteral("Kelvaro Options"), false);
    // The second constructor argument chooses the form: false gives the program's own options with
    // the capture page, true the add-in's sheet without it.
    ASSERT_EQ(options.tabs()->count(), 3);
    EXPECT_EQ(options.tabs()->tabText(1), QStringLiteral("Capture Setting"));
    EXPECT_FALSE(options.windowFlags() & Qt::WindowStaysOnTopHint);

    WriteSetting(setting::ppt_mode, 1);
    CAddinSheet addin(QStringLiteral("Kelvaro Add-On Options"), true);
    ASSERT_EQ(addin.tabs()->count(), 2);
    EXPECT_EQ(addin.tabs()->tabText(0), QStringLiteral("Kelvaro"));
    EXPECT_EQ(addin.tabs()->tabText(1), QStringLiteral("Slide shows"));
    EXPECT_FALSE(addin.capturePage());
    EXPECT_TRUE(addin.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The slide-show page says what it is for. Only the presentation add-in
// starts a show: in Kelvo's own options its controls are disabled with a
// tip that says why, in the sheet the add-in opens they work.
TEST_F(OptionsSheet, TheSlideShowPageSaysWhatItIsForAndWorksOnlyForTheAddin)
{
    for (bool addin : { false, true }) {
        SCOPED_TRACE(addin);
        CAddinSheet sheet(QStringLiteral("Options"), addin);
        CAddinPowerPointPage& show = *sheet.powerPointPage();
        EXPECT_EQ(sheet.tabs()->tabText(sheet.tabs()->indexOf(&show)), QStringLiteral("Slide shows"));
        EXPECT_TRUE(show.aboutText()->text().contains(QLatin1String("presentation add-in")));
        EXPECT_TRUE(show.aboutText()->isEnabled());
        // Full screen disables the width field as well, so the enabled case relies on the fresh
        // profile having full screen off.
        for (QWidget* control : std::initializer_list<QWidget*> { show.widthEdit(), show.fullScreenBox(),
                 show.hideMouseBox(), show.showModeButton(0), show.showModeButton(1), show.showNoteBox(),
                 show.folderEdit(), show.browseButton() }) {
            EXPECT_EQ(control->isEnabled(), addin) << control->objectName().toStdString();
            // The tip and the enabled state are opposites: a control that works must not carry the
            // tip that it changes nothing.
            EXPECT_EQ(control->toolTip().contains(QLatin1String("change nothing")), !addin)
                << control->objectName().toStdString();
        }
    }
}

// On a desktop without hotkeys the page says so where the hotkeys are set,
// and its hotkey buttons offer nothing.
TEST_F(OptionsSheet, WithoutDesktopHotkeysTheRecordPageSaysSo)
{
    CAddinSheet options(QStringLiteral("Kelvaro Options"), false);
    CAddinDlg* page = options.recordPage();
    // The sheet is never shown, so isVisible() would be false for every child. isHidden() reports
    // the note's own state and works without a window.
    EXPECT_TRUE(page->noHotkeysNote()->isHidden()) << "hotkeys are assumed until told otherwise";
    // Going from false to true checks that the note and the buttons also come back once hotkeys
    // are available.
    for (bool available : { false, true }) {
        page->SetHotkeysAvailable(available);
        EXPECT_EQ(page->noHotkeysNote()->isHidden(), available);
        EXPECT_EQ(page->hotkeyButton(HotkeyRole::StartStop)->isEnabled(), available);
        EXPECT_EQ(page->hotkeyButton(HotkeyRole::PauseResume)->isEnabled(), available);
    }
    EXPECT_TRUE(page->noHotkeysNote()->text().contains("not available on this desktop"));
    EXPECT_TRUE(page->noHotkeysNote()->text().contains("recording window"));
}

TEST_F(OptionsSheet, StoredValuesOpenInTheirControlsAndOkKeepsWhatWasNotChanged)
{
    const struct {
        // Type 0 checks the DirectX button and 1 the GDI button. Types 2 and 3 have no button, so
        // both stay clear, and OK must then leave the stored type alone.
        int captureType;
        bool direct, gdi;
    } grabbers[] = { { 0, true, false }, { 1, false, true }, { 3, false, false }, { 2, false, false } };
    for (const auto& g : grabbers) {
        SCOPED_TRACE(g.captureType);
        WriteSetting(setting::capture_type, g.captureType);
        // The rate and the show mode are stored outside what the page offers. 30 opens as 10 on
        // the slider and mode 5 selects button 1, and OK writes those corrected values, 10 and 1,
        // back to the profile.
        WriteSetting(setting::capture_rate, 30);
        WriteSetting(setting::ppt_showmode, 5);
        WriteSetting(setting::ppt_fullscreen, 1);
        WriteSetting(setting::ppt_width, 1024);
        CAddinSheet sheet(QStringLiteral("Options"), true);
        CAddinDlg& record = *sheet.recordPage();
        CAddinPowerPointPage& show = *sheet.powerPointPage();
        EXPECT_EQ(record.directButton()->isChecked(), g.direct);
        EXPECT_EQ(record.gdiButton()->isChecked(), g.gdi);
        EXPECT_EQ(record.rateText()->text(), QStringLiteral("10"));
        EXPECT_EQ(record.rateSlider()->value(), 10);
        EXPECT_EQ(record.hotkeyButton(HotkeyRole::StartStop)->text(), QStringLiteral("Alt+S"));
        EXPECT_TRUE(show.showModeButton(1)->isChecked());
        EXPECT_FALSE(show.widthEdit()->isEnabled()) << "full screen";
        // A disabled width field still shows the stored width, and OK writes it back, so switching
        // to full screen does not lose the size.
        EXPECT_EQ(show.widthEdit()->text(), QStringLiteral("1024"));
        sheet.accept();
        // A grabber this page has no button for is not lost.
        EXPECT_EQ(ReadSetting(setting::capture_type), g.captureType);
        EXPECT_EQ(ReadSetting(setting::capture_rate), 10);
        EXPECT_EQ(ReadSetting(setting::ppt_showmode), 1);
        EXPECT_EQ(ReadSetting(setting::ppt_width), 1024);
    }
}

TEST_F(OptionsSheet, OkWritesEveryControlsValue)
{
    // Set by the callback passed to the sheet, which runs when OK has been accepted.
    bool saved = false;
    // The add-in's sheet, whose slide-show controls work.
    CAddinSheet sheet(QStringLiteral("Options"), true, [&] { saved = true; });
    CAddinDlg& record = *sheet.recordPage();
    CAddinPowerPointPage& show = *sheet.powerPointPage();
    record.gdiButton()->click();
    record.rateSlider()->setValue(7);
    // setValue() does not emit sliderReleased(), the signal that ends a drag with the mouse, so
    // the test sends it by hand.
    emit record.rateSlider()->sliderReleased();
    record.recordSoundBox()->click();
    // Two clicks turn full screen on and off again. It ends as 0 in the table below, and the width
    // field has to be enabled once more.
    show.fullScreenBox()->click();
    show.fullScreenBox()->click();
    EXPECT_TRUE(show.widthEdit()->isEnabled());
    show.widthEdit()->setText(QStringLiteral("800"));
    show.heightEdit()->setText(QStringLiteral("600"));
    // This box starts checked in a fresh profile, so one click clears it and 0 is expected below.
    show.hideMouseBox()->click();
    show.showModeButton(1)->click();
    picked = dir.path().string();
    show.browseButton()->click();
    EXPECT_EQ(ReadSetting(setting::ppt_dir), picked) << "written at once";
    EXPECT_EQ(show.folderEdit()->text().toStdString(), picked);
    sheet.accept();
    EXPECT_TRUE(saved);

    // The test never touches the start hotkey, yet OK writes begin_ac and begin_key along with the
    // rest. Recording sound is kept in two settings, and the single click on its box must set
    // both.
    const std::pair<const IntSetting*, int> expected[] = {
        { &setting::capture_type, 1 },
        { &setting::capture_rate, 7 },
        { &setting::is_record_sound, 1 },
        { &setting::record_sound, 1 },
        { &setting::begin_ac, 2 },
        { &setting::begin_key, 83 },
        { &setting::ppt_width, 800 },
        { &setting::ppt_height, 600 },
        { &setting::ppt_fullscreen, 0 },
        { &setting::ppt_hidemouse, 0 },
        { &setting::ppt_showmode, 1 },
    };
    // The fallback -1 matches no expected value, so a setting that OK failed to write cannot pass
    // by way of its default.
    for (const auto& [s, value] : expected)
        EXPECT_EQ(ReadSetting(*s, -1), value) << s->name;
}

TEST_F(OptionsSheet, CancelPutsBackTheClickedBoxesAndWritesNothingElse)
{
    WriteSetting(setting::capture_type, 0);
    WriteSetting(setting::record_tips, 1);
    WriteSetting(setting::record_sound, 0);
    WriteSetting(setting::ppt_show_note, 1);
    // Taken after the values are stored but before the sheet is built, so a write made while the
    // sheet opens would show up as a difference too.
    const std::map<std::string, int> before = intValues();
    CAddinSheet sheet(QStringLiteral("Options"), true);
    CAddinDlg& record = *sheet.recordPage();
    CAddinPowerPointPage& show = *sheet.powerPointPage();
    // These three boxes write at the click, so Cancel has to restore them: the tips go from 1 to 0
    // and back to 1, the sound from 0 to 1 and back to 0.
    record.tipBox()->click();
    record.recordSoundBox()->click();
    show.showNoteBox()->click();
    EXPECT_EQ(ReadSetting(setting::record_tips), 0) << "written at the click";
    EXPECT_EQ(ReadSetting(setting::ppt_show_note), 0) << "written at the click";
    // The grabber, the width and full screen wait for OK, so here Cancel has only to drop them.
    record.gdiButton()->click();
    show.widthEdit()->setText(QStringLiteral("999"));
    show.fullScreenBox()->click();
    sheet.reject();
    EXPECT_EQ(intValues(), before);
}

TEST_F(OptionsSheet, RecordSoundStaysClearWithoutSoundDevices)
{
    // Has to be set before the sheet is built, because the box must already be clear when the page
    // opens.
    soundDevices = false;
    WriteSetting(setting::is_record_sound, 1);
    WriteSetting(setting::record_sound, 0);
    {
        CAddinSheet sheet(QStringLiteral("Options"), false);
        CAddinDlg& record = *sheet.recordPage();
        EXPECT_FALSE(record.recordSoundBox()->isChecked()) << "a stored wish without devices";
        // The click would normally check the box. Without a device it falls back to clear, and
        // record_sound keeps its 0.
        record.recordSoundBox()->click();
        EXPECT_FALSE(record.recordSoundBox()->isChecked());
        EXPECT_EQ(ReadSetting(setting::record_sound), 0);
        sheet.accept();
    }
    // OK stores what the box shows, so the 1 from before is replaced by 0 and does not return by
    // itself when a device appears later.
    EXPECT_EQ(ReadSetting(setting::is_record_sound), 0);
    // The whole list is compared, so the message must appear exactly twice from opening the sheet
    // to closing it.
    EXPECT_EQ(services.boxTexts(),
        (std::vector<std::string> { "No found sound in device", "No found sound in device" }));
}

TEST_F(OptionsSheet, ApplyStoresTheValuesAndKeepsTheSheetOpen)
{
    // A counter instead of a flag, so that a second, refused Apply can be told from the first.
    int saved = 0;
    CAddinSheet sheet(QStringLiteral("Options"), false, [&] { ++saved; });
    ASSERT_NE(sheet.applyButton(), nullptr);
    sheet.show();
    sheet.recordPage()->rateSlider()->setValue(3);
    emit sheet.recordPage()->rateSlider()->sliderReleased();
    // This is the program's own sheet, where the slide-show controls are disabled for the user.
    // setText() still works on a disabled field, and Apply stores its content.
    sheet.powerPointPage()->widthEdit()->setText(QStringLiteral("720"));
    sheet.applyButton()->click();
    EXPECT_EQ(ReadSetting(setting::capture_rate), 3);
    EXPECT_EQ(ReadSetting(setting::ppt_width), 720);
    EXPECT_EQ(saved, 1) << "the frame takes the new hotkeys at once";
    EXPECT_TRUE(sheet.isVisible());

    // The sizes are checked before the callback runs, so a refused Apply leaves `saved` at 1 and
    // the sheet open.
    sheet.powerPointPage()->heightEdit()->setText(QStringLiteral("tall"));
    sheet.applyButton()->click();
    EXPECT_EQ(saved, 1) << "a size that is no number stores nothing";
    EXPECT_TRUE(sheet.isVisible());
    sheet.reject();
}

TEST_F(OptionsSheet, ASizeThatIsNoNumberKeepsTheSheetOpen)
{
    CAddinSheet sheet(QStringLiteral("Options"), false);
    sheet.powerPointPage()->heightEdit()->setText(QStringLiteral("tall"));
    sheet.accept();
    // Rejected is also the result of a dialog that was never closed, so this says only that OK was
    // not accepted.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    // After the refusal the sheet is on the page that holds the bad field, so the user sees what
    // to correct.
    EXPECT_EQ(sheet.tabs()->currentWidget(), sheet.powerPointPage());
    EXPECT_EQ(services.boxTexts().size(), 1u);
    // 480 is the height a fresh profile gives, so the refused text has not reached the settings.
    EXPECT_EQ(ReadSetting(setting::ppt_height), 480) << "nothing written";
}

// A clock that only moves when told to.
class StillClock : public CaptureClock {
public:
    uint32_t tick() override { return m_now; }
    // Returns at once and moves the time instead, so code that waits by this clock costs the test
    // no real time.
    void sleepMs(uint32_t ms) override { m_now += ms; }
    void advance(uint32_t ms) { m_now += ms; }

private:
    uint32_t m_now = 5000;
};

// A screen whose grab number `slowGrab` takes a second by the clock.
class SlowScreen : public MemoryGrabber {
public:
    // Keeps a reference to the clock, which therefore has to outlive the grabber.
    SlowScreen(StillClock& clock, int slowGrab)
        : MemoryGrabber(ScreenFormat { .size = { 160, 120 }, .palette = {} })
        , m_clock(clock)
        , m_slowGrab(slowGrab)
    {
    }
    GrabResult grab(const Rect& area, PixelBuffer& out) override
    {
        // Grabs are counted from 1, so a slowGrab of 0 matches none. With 5, the fifth grab costs
        // 1000 ms and the others cost nothing by this clock.
        if (++m_grabs == m_slowGrab)
            m_clock.advance(1000);
        // A slow grab still delivers its picture; only the time differs.
        return MemoryGrabber::grab(area, out);
    }

private:
    StillClock& m_clock;
    int m_slowGrab;
    int m_grabs = 0;
};

// Builds capture services whose two grabbers read memory screens of the same size. The result
// keeps a pointer to the clock, and its DirectX opener a reference, so the clock must outlive
// whatever uses them.
CaptureServices MemoryScreen(StillClock& clock, bool directOpens, int slowGrab)
{
    CaptureServices capture;
    capture.openGdiGrabber = [] {
        return GrabberOpenResult {
            std::make_unique<MemoryGrabber>(ScreenFormat { .size = { 160, 120 }, .palette = {} }), {}
        };
    };
    // Each opening makes a new SlowScreen whose count starts over, so slowGrab is the number of a
    // grab within one opened grabber.
    capture.openDxGrabber = [&clock, directOpens, slowGrab] {
        // A failed opening is a null grabber together with the reason as text.
        if (!directOpens)
            return GrabberOpenResult { nullptr, "no shared memory" };
        return GrabberOpenResult { std::make_unique<SlowScreen>(clock, slowGrab), {} };
    };
    capture.openCursorSource = nullptr;
    capture.clock = &clock;
    return capture;
}

// "Select a mode automatically..." checks the faster grabber, which OK then
// stores; a slow DirectX grab warns of freezes and opens the whole sheet.
TEST_F(OptionsSheet, TheGrabberTestChecksTheFasterGrabberAndWarnsOfFreezes)
{
    // In the second row both grabbers take 0 ms, and the tie goes to DirectX, so 1 becomes 0. In
    // the third the fifth DirectX grab lasts 1000 ms, so GDI wins, 0 becomes 1 and the warning
    // appears.
    const struct {
        const char* why;
        int captureType; // stored before
        bool directOpens;
        int slowGrab; // the DirectX grab that takes a second; 0 for none
        int stored; // capture_type after OK
        bool warning;
    } table[] = {
        { "DirectX does not open", 0, false, 0, 1, false },
        { "equally fast: DirectX", 1, true, 0, 0, false },
        { "one DirectX grab is slow", 0, true, 5, 1, true },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.why);
        // The fake services collect texts over all rows, so each row counts from here.
        const size_t boxes = services.boxTexts().size();
        WriteSetting(setting::capture_type, row.captureType);
        // Declared before the sheet, and so destroyed after it, because the sheet's capture
        // services point to this clock.
        StillClock clock;
        CAddinSheet sheet(QStringLiteral("Kelvaro Add-On Options"), true);
        CAddinDlg& record = *sheet.recordPage();
        record.setCaptureServices(MemoryScreen(clock, row.directOpens, row.slowGrab));
        // The test runs inside the sheet: a second sheet over it (closed
        // here so that the test goes on) would write its values first and
        // have them overwritten by this one's OK.
        int nestedSheets = 0;
        QTimer guard;
        // A nested sheet would block in its own event loop. The timer with interval 0 fires in
        // that loop, counts the sheet and closes it. The outer sheet is never shown, so it cannot
        // be taken for a nested one.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* nested = qobject_cast<CAddinSheet*>(QApplication::activeModalWidget())) {
                ++nestedSheets;
                nested->reject();
            }
        });
        guard.start(0);
        record.automaticButton()->click();
        guard.stop();
        EXPECT_EQ(nestedSheets, 0);
        EXPECT_EQ(record.directButton()->isChecked(), row.stored == 0);
        EXPECT_EQ(record.gdiButton()->isChecked(), row.stored == 1);
        // The automatic choice only moves the radio buttons; the profile keeps the row's earlier
        // type until accept() below.
        EXPECT_EQ(ReadSetting(setting::capture_type), row.captureType) << "nothing stored before OK";
        ASSERT_EQ(services.boxTexts().size(), boxes + (row.warning ? 1u : 0u));
        if (row.warning) {
            EXPECT_EQ(services.boxTexts().back(),
                "Freeze may happen, close Hardware accleration and then have a try.");
        }
        sheet.accept();
        EXPECT_EQ(ReadSetting(setting::capture_type), row.stored);
    }

    // From outside a sheet (the capture wizard) the warning opens the whole
    // sheet, so that the hardware acceleration can be lowered.
    int nestedPages = 0;
    // Queued first, because WarnOfFreezes blocks until the sheet it opens is closed. The ASSERT
    // leaves only the lambda, so nestedPages would stay 0 and fail the check below.
    QTimer::singleShot(0, [&] {
        auto* nested = qobject_cast<CAddinSheet*>(QApplication::activeModalWidget());
        ASSERT_TRUE(nested);
        nestedPages = nested->tabs()->count();
        nested->reject();
    });
    // A null parent means there is no sheet around the call, which is the case where a new one may
    // open.
    WarnOfFreezes(nullptr);
    EXPECT_EQ(nestedPages, 3) << "the sheet with the capture page";
}

} // namespace
} // namespace kv
