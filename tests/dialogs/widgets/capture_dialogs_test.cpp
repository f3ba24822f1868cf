// The capture dialogs on the offscreen platform: keys pressed in the hotkey
// edit, the sound dialog's buttons, and the capture pages reading and
// writing the profile and the frame's settings through a fake frame.
#include "dialogs/widgets/capture/capture_button.h"
#include "dialogs/widgets/capture/capture_pages.h"
#include "dialogs/widgets/capture/ez_config_dlg.h"
#include "dialogs/widgets/capture/glimpser_dlg.h"
#include "dialogs/widgets/capture/hotkey_edit.h"
#include "dialogs/widgets/capture/record_controls.h"
#include "dialogs/widgets/capture/screen_cast_offer_query.h"
#include "dialogs/widgets/capture/sound_set_dlg.h"
#include "dialogs/widgets/dialog_boxes_fixture.h"
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/new_project/new_project_sheet.h"
#include "platform/audio/audio_in.h"
#include "platform/profile_register.h"
#include "support/fake_app_services.h"
#include "support/private_session_bus.h"
#include "support/process_events.h"
#include "support/scoped_env.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWizard>

#include <gtest/gtest.h>

namespace kv {
namespace {

void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

TEST(HotkeyEdit, KeysOfTheTableWithTheirModifiersAndNothingElse)
{
    kvtest::widgetTestApp();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text; // nullptr: the edit stays as it was
        int vk, code;
    } table[] = {
        { Qt::Key_S, Qt::AltModifier, "Alt+S", 83, 2 },
        { Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+F5", 116, 5 },
        { Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, "Ctrl+Shift+Alt+Home", 36,
            7 },
        { Qt::Key_Tab, Qt::NoModifier, "Tab", 9, 0 },
        { Qt::Key_9, Qt::ControlModifier, "Ctrl+9", 57, 1 },
        { Qt::Key_Print, Qt::NoModifier, nullptr, 0, 0 }, // Print Screen
        { Qt::Key_Left, Qt::AltModifier, nullptr, 0, 0 },
        { Qt::Key_Control, Qt::ControlModifier, nullptr, 0, 0 },
        { Qt::Key_Shift, Qt::ShiftModifier, nullptr, 0, 0 },
    };
    for (const auto& row : table) {
        CHotkeyEdit edit;
        edit.SetHotkey(80, { false, true, false });
        press(&edit, row.key, row.modifiers);
        if (!row.text) {
            EXPECT_EQ(edit.text(), "Alt+P") << row.key;
            EXPECT_EQ(edit.key(), 80);
            continue;
        }
        EXPECT_EQ(edit.text().toStdString(), row.text);
        EXPECT_EQ(edit.key(), row.vk);
        EXPECT_EQ(ModifierCodeFromFlags(edit.flags()), row.code);
    }
}

TEST(HotkeyEdit, TheDialogGivesTheNewKeyOnOkOnly)
{
    kvtest::widgetTestApp();
    {
        CSelectHotkeyDlg dialog(QStringLiteral("Press"), 83, { false, true, false });
        press(dialog.edit(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
        dialog.reject();
        EXPECT_EQ(dialog.key(), 83);
        EXPECT_EQ(ModifierCodeFromFlags(dialog.flags()), 2);
    }
    CSelectHotkeyDlg dialog(QStringLiteral("Press"), 83, { false, true, false });
    press(dialog.edit(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    dialog.accept();
    EXPECT_EQ(dialog.key(), 116);
    EXPECT_EQ(ModifierCodeFromFlags(dialog.flags()), 5);
}

TEST(HotkeyEdit, EnterConfirmsAndEscCancelsAndNeitherIsStored)
{
    kvtest::widgetTestApp();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QDialog::DialogCode result;
    } table[] = {
        { Qt::Key_Return, Qt::NoModifier, QDialog::Accepted },
        { Qt::Key_Enter, Qt::KeypadModifier, QDialog::Accepted },
        { Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, QDialog::Accepted },
        { Qt::Key_Escape, Qt::NoModifier, QDialog::Rejected },
        { Qt::Key_Escape, Qt::ShiftModifier, QDialog::Rejected },
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.key);
        CSelectHotkeyDlg dialog(QStringLiteral("Press"), 80, { false, true, false });
        dialog.show();
        dialog.activateWindow();
        press(dialog.edit(), Qt::Key_S, Qt::AltModifier);
        dialog.setResult(-1);
        press(dialog.edit(), row.key, row.modifiers);
        EXPECT_EQ(dialog.result(), row.result);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.edit()->text(), "Alt+S");
        EXPECT_EQ(dialog.key(), row.result == QDialog::Accepted ? 83 : 80);
        EXPECT_EQ(ModifierCodeFromFlags(dialog.flags()), 2);
    }
}

TEST(SoundSetDlg, OddValuesOpenOnTheNearestButtonsAndOkStoresThem)
{
    kvtest::widgetTestApp();
    CSoundSetDlg dialog({ 12, 16000, 1 });
    EXPECT_TRUE(dialog.rateButton(3)->isChecked());
    // Unchecking the microphone leaves every source clear: "as it is".
    dialog.sourceBox(0)->click();
    EXPECT_FALSE(dialog.sourceBox(1)->isChecked());
    dialog.accept();
    EXPECT_EQ(dialog.choice(), (SoundChoice { 16, 44100, 2 }));

    CSoundSetDlg other({ 8, 11025, 0 });
    other.sourceBox(0)->click(); // the microphone replaces the computer
    EXPECT_FALSE(other.sourceBox(1)->isChecked());
    other.reject();
    EXPECT_EQ(other.choice(), (SoundChoice { 8, 11025, 0 }));
}

class FakeHost : public CaptureHost {
public:
    Hotkey hotkey(HotkeyRole role) const override { return role == HotkeyRole::StartStop ? start : pause; }
    void setHotkey(HotkeyRole role, Hotkey h) override
    {
        (role == HotkeyRole::StartStop ? start : pause) = h;
    }
    int captureRate() const override { return rate; }
    void setCaptureRate(int r) override { rate = r; }
    void setRecordSound(bool on) override { recordSound = on; }
    SoundChoice soundChoice() const override { return sound; }
    void setSoundChoice(const SoundChoice& c) override { sound = c; }
    bool RegisterRecordHotkeys() override
    {
        ++registrations;
        return hotkeysFree;
    }
    void showMainWindow(bool show) override { mainShown = show; }
    bool HasSoundDevices() override { return devices; }
    bool HotkeysAvailable() override { return available; }
    void ShowStatus(const std::string&) override { }
    void HideStatus() override { }
    void ScreenPicture(std::function<void(QImage, std::string)> done) override
    {
        ++pictures;
        if (answersLater)
            pending = std::move(done);
        else
            done(picture, whyNone);
    }

    Hotkey start { 2, 83 }, pause { 2, 80 };
    int rate = 5;
    bool recordSound = false;
    SoundChoice sound;
    int registrations = 0;
    bool hotkeysFree = true;
    bool mainShown = true;
    bool devices = true;
    bool available = true;
    std::string AreaProblem(const Rect&) const override { return areaProblem; }
    bool ShareChoiceKept(bool) const override { return kept; }
    bool ForgetShareChoice(bool window) override
    {
        forgotten.push_back(window);
        kept = false;
        return true;
    }

    QImage picture;
    int pictures = 0;
    std::string whyNone;
    std::string areaProblem; // of every area
    bool kept = false; // the desktop's choice of what it shares
    std::vector<bool> forgotten; // the kinds whose choice was forgotten, window or not
    bool answersLater = false; // keeps the request in pending
    std::function<void(QImage, std::string)> pending;
};

class CapturePages : public kvtest::DialogBoxesTest {
protected:
    FakeHost host;
    CaptureSetup setup;
};

TEST_F(CapturePages, StoredModeChecksItsButtonAndNextStoresTheChoice)
{
    WriteSetting(setting::capture_mode, 1);
    CCapturePage page(setup, host);
    EXPECT_TRUE(page.modeButton(1)->isChecked());
    page.modeButton(2)->setChecked(true);
    EXPECT_TRUE(page.validatePage());
    EXPECT_EQ(setup.mode, kCaptureFullScreen);
    EXPECT_EQ(ReadSetting(setting::capture_mode), 2);

    WriteSetting(setting::capture_mode, 7);
    CCapturePage none(setup, host);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(none.modeButton(i)->isChecked());
    EXPECT_FALSE(none.validatePage());
    EXPECT_EQ(setup.mode, kCaptureNone);
    EXPECT_EQ(ReadSetting(setting::capture_mode), 7);
}

// A stand-in desktop portal that answers what its screen cast offers.
class OfferingPortal : public QDBusVirtualObject {
public:
    uint sourceTypes = 1;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        const QString name = message.arguments().value(1).toString();
        const QVariant value = name == "AvailableSourceTypes" ? QVariant(sourceTypes)
            : name == "version"                               ? QVariant(uint(4))
                                                              : QVariant(uint(7));
        bus.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
};

// The pages with the stand-in portal on a private session bus.
class CapturePagesWithPortal : public CapturePages {
protected:
    void SetUp() override
    {
        CapturePages::SetUp();
        std::string why;
        bus = kvtest::PrivateSessionBus::start(&why);
        ASSERT_TRUE(bus) << why;
        QDBusConnection desktop = QDBusConnection::connectToBus(
            QString::fromStdString(bus->address()), QStringLiteral("stand-in portal"));
        ASSERT_TRUE(
            desktop.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
        CapturePages::TearDown();
    }

    std::unique_ptr<kvtest::PrivateSessionBus> bus;
    OfferingPortal portal;
};

// On a Wayland desktop the window mode waits for the portal's answer, asked
// off the GUI thread; a mode the portal cannot record is off, with the
// reason, and the first mode that works is chosen instead. The area and the
// full screen go on without the answer.
TEST_F(CapturePagesWithPortal, TheModePageOffersWhatThePortalRecords)
{
    for (const uint types : { 1u, 3u }) {
        SCOPED_TRACE(testing::Message() << "source types " << types);
        portal.sourceTypes = types;
        WriteSetting(setting::capture_mode, 0); // the window mode was the last one
        CCapturePage page(setup, host);
        ScreenCastOfferQuery offer(bus->address());
        page.SetScreenCastOffer(&offer);
        EXPECT_FALSE(page.isComplete()) << "Next before the portal answered";
        ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return page.isComplete(); }));
        const bool windows = types & 2;
        EXPECT_EQ(page.modeButton(0)->isEnabled(), windows);
        EXPECT_EQ(page.modeButton(0)->isChecked(), windows);
        EXPECT_EQ(page.modeButton(1)->isChecked(), !windows);
        EXPECT_EQ(page.modeNote(0)->text().contains("whole screens only"), !windows);
        EXPECT_TRUE(page.validatePage());
        EXPECT_EQ(setup.mode, windows ? kCaptureWindow : kCaptureArea);
    }
    // The modes that do not depend on the answer go on before it comes.
    for (const int stored : { 1, 2 }) {
        WriteSetting(setting::capture_mode, stored);
        CCapturePage page(setup, host);
        ScreenCastOfferQuery offer(bus->address());
        page.SetScreenCastOffer(&offer);
        EXPECT_TRUE(page.isComplete()) << "mode " << stored;
        int changes = 0;
        QObject::connect(&page, &QWizardPage::completeChanged, [&] { ++changes; });
        page.modeButton(0)->setChecked(true);
        EXPECT_TRUE(page.isComplete() == offer.offer().has_value());
        EXPECT_GE(changes, 1);
        ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return page.isComplete(); }));
    }
}

// Return on the mode page while the window mode waits for the portal's
// answer is not lost: the wizard goes on once the answer is in, unless the
// answer turned that mode off (the page then stays, with the reason shown).
TEST_F(CapturePagesWithPortal, ReturnWhileThePortalAnswersGoesOnOnceItIsIn)
{
    kvtest::TempDir dir;
    WriteSetting(setting::default_project_dir, dir.path().string());
    for (const uint types : { 3u, 1u }) {
        SCOPED_TRACE(testing::Message() << "source types " << types);
        portal.sourceTypes = types;
        WriteSetting(setting::capture_mode, 0);
        CNewProjectSheet sheet(host);
        ScreenCastOfferQuery offer(bus->address());
        sheet.capturePage()->SetScreenCastOffer(&offer);
        sheet.show();
        sheet.namePage()->nameEdit()->setText(QStringLiteral("demo"));
        sheet.next();
        ASSERT_EQ(sheet.currentId(), CNewProjectSheet::kCapturePage);
        ASSERT_FALSE(sheet.button(QWizard::NextButton)->isEnabled());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(sheet.capturePage()->modeButton(0), &press);
        EXPECT_EQ(sheet.currentId(), CNewProjectSheet::kCapturePage) << "on before the answer";
        ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return offer.offer().has_value(); }));
        const bool windows = types & 2;
        EXPECT_EQ(
            sheet.currentId(), windows ? CNewProjectSheet::kFinishPage : CNewProjectSheet::kCapturePage);
        EXPECT_EQ(sheet.setup().mode, windows ? kCaptureWindow : kCaptureNone);
    }
}

TEST_F(CapturePages, FinishWritesTheGrabberAndRateAndArmsAFullScreenRecording)
{
    for (auto [stored, written] : { std::pair { 3, 3 }, { 9, 3 }, { 1, 1 }, { 2, 2 } }) {
        WriteSetting(setting::capture_type, stored);
        host.rate = 25;
        setup = {};
        setup.mode = kCaptureFullScreen;
        CCaptureFinishPage page(setup, host);
        page.initializePage();
        EXPECT_EQ(page.rateBox()->text(), "25");
        EXPECT_EQ(page.rateSlider()->value(), 10);
        EXPECT_TRUE(page.validatePage());
        EXPECT_EQ(ReadSetting(setting::capture_type), written) << stored;
        EXPECT_EQ(host.rate, 25) << "the slider was not used";
        EXPECT_EQ(setup.armed, 1);
        EXPECT_EQ(setup.window, 0u);
        EXPECT_EQ(setup.area, Rect {});
    }
    EXPECT_TRUE(services.boxTexts().empty());
}

TEST_F(CapturePages, FinishStaysWithoutASelectionOrWhenAHotkeyIsRefused)
{
    setup.mode = kCaptureArea;
    CCaptureFinishPage page(setup, host);
    page.initializePage();
    EXPECT_FALSE(host.mainShown) << "the frame stays over what is to be chosen";
    EXPECT_FALSE(page.validatePage());
    page.SetArea({ 100, 100, 100, 400 });
    EXPECT_FALSE(page.validatePage());
    page.SetArea({ 100, 100, 500, 400 });
    host.hotkeysFree = false;
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(host.registrations, 1);
    host.hotkeysFree = true;
    EXPECT_TRUE(page.validatePage());
    EXPECT_EQ(setup.area, (Rect { 100, 100, 500, 400 }));
    EXPECT_EQ(services.boxTexts(),
        (std::vector<std::string> { "Please select rectangle", "Please select rectangle" }));

    setup.mode = kCaptureWindow;
    page.initializePage();
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(services.boxTexts().back(), "Please select a window");
}

// The area tool is drawn over the host's picture of the screen (a Wayland
// session's screen cast), asked anew each time the tool freezes the screen.
TEST_F(CapturePages, TheAreaToolIsDrawnOverTheHostsPictureOfTheScreen)
{
    setup.mode = kCaptureArea;
    CCaptureFinishPage page(setup, host);
    page.initializePage();
    CCaptureButton* tool = page.tool();
    auto click = [tool] {
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, QPointF(5, 5), tool->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tool, &event);
        }
    };
    for (QRgb colour : { 0xFF336699u, 0xFFCC8800u }) {
        host.picture = QImage(64, 48, QImage::Format_RGB32);
        host.picture.fill(colour);
        click();
        ASSERT_TRUE(tool->overlay());
        EXPECT_TRUE(tool->overlay()->isVisible());
        EXPECT_EQ(tool->overlay()->screenshot(), host.picture);
        tool->overlay()->okButton()->click();
    }
    EXPECT_EQ(host.pictures, 2);

    // While the picture is on its way (the desktop may ask the user) the
    // tool waits, disabled: another click asks for nothing more, and the
    // picture shows when it comes.
    host.answersLater = true;
    host.picture.fill(0xFF118844u);
    click();
    EXPECT_FALSE(tool->isEnabled());
    EXPECT_FALSE(tool->overlay()->isVisible());
    click();
    ASSERT_EQ(host.pictures, 3);
    ASSERT_TRUE(host.pending);
    host.pending(host.picture, {});
    EXPECT_TRUE(tool->isEnabled());
    EXPECT_TRUE(tool->overlay()->isVisible());
    EXPECT_EQ(tool->overlay()->screenshot(), host.picture);
    tool->overlay()->okButton()->click();

    // A desktop that gave no picture (the user said no to sharing the
    // screen): the tool says why and shows no blank screen to draw on.
    host.answersLater = false;
    host.picture = QImage();
    host.whyNone = "no picture: the user cancelled";
    const size_t boxes = services.boxTexts().size();
    click();
    EXPECT_TRUE(tool->isEnabled());
    EXPECT_FALSE(tool->overlay()->isVisible());
    ASSERT_EQ(services.boxTexts().size(), boxes + 1);
    EXPECT_EQ(services.boxTexts().back(), "no picture: the user cancelled");
}

// An area off the one screen the desktop shares is refused; where the
// desktop keeps the choice of that screen, the refusal offers another: Yes
// forgets the choice and asks for the screen's picture afresh, for the area
// to be drawn anew; No leaves all as it was. Neither finishes.
TEST_F(CapturePages, AnAreaOffTheSharedScreenOffersAnotherScreenWhereTheChoiceIsKept)
{
    setup.mode = kCaptureArea;
    CCaptureFinishPage page(setup, host);
    page.initializePage();
    host.picture = QImage(64, 48, QImage::Format_RGB32);
    host.picture.fill(0xFF336699u);
    host.areaProblem
        = "The desktop shares only the screen at 1280,0, 1280 x 720 pixels: draw the area on that "
          "screen.";
    const struct {
        const char* what;
        bool kept;
        int answer;
        bool forgets;
    } cases[] = {
        { "no kept choice", false, IDOK, false },
        { "a kept choice, No", true, IDNO, false },
        { "a kept choice, Yes", true, IDYES, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.kept = c.kept;
        host.forgotten.clear();
        const int pictures = host.pictures;
        page.SetArea({ 10, 10, 200, 100 });
        const size_t boxes = services.boxCount();
        if (c.kept)
            services.queueAnswer(c.answer);
        EXPECT_FALSE(page.validatePage());
        ASSERT_EQ(services.boxCount(), boxes + 1);
        const kvtest::FakeAppServices::Box box = services.boxes().back();
        EXPECT_EQ(box.text.find(host.areaProblem), 0u) << box.text;
        EXPECT_EQ(box.text.find("Choose another screen") != std::string::npos, c.kept) << box.text;
        EXPECT_EQ(box.style, c.kept ? MB_YESNO : MB_OK);
        EXPECT_EQ(host.forgotten, c.forgets ? std::vector<bool> { false } : std::vector<bool> {});
        EXPECT_EQ(host.pictures, pictures + (c.forgets ? 1 : 0));
        if (c.forgets) {
            ASSERT_TRUE(page.tool()->overlay());
            EXPECT_TRUE(page.tool()->overlay()->isVisible());
            page.tool()->overlay()->okButton()->click();
        }
    }
}

// The page's own way to another choice: usable while the desktop keeps
// one; it forgets the choice of the mode's kind, and for an area asks for
// the screen's picture afresh at once (the other modes ask as the
// recording starts).
TEST_F(CapturePages, ChooseAnotherForgetsTheKeptChoiceOfTheModesKind)
{
    host.picture = QImage(64, 48, QImage::Format_RGB32);
    host.picture.fill(0xFF336699u);
    const struct {
        int mode;
        bool window;
        int pictures;
    } cases[] = {
        { kCaptureArea, false, 1 },
        { kCaptureFullScreen, false, 0 },
        { kCaptureWindow, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setup.mode = c.mode;
        host.kept = false;
        host.forgotten.clear();
        CCaptureFinishPage page(setup, host);
        page.initializePage();
        EXPECT_FALSE(page.chooseAgainButton()->isEnabled());
        host.kept = true;
        page.initializePage();
        ASSERT_TRUE(page.chooseAgainButton()->isEnabled());
        const int pictures = host.pictures;
        page.chooseAgainButton()->click();
        EXPECT_EQ(host.forgotten, std::vector<bool> { c.window });
        EXPECT_EQ(host.pictures - pictures, c.pictures);
        EXPECT_FALSE(page.chooseAgainButton()->isEnabled());
        if (c.pictures) {
            ASSERT_TRUE(page.tool()->overlay());
            EXPECT_TRUE(page.tool()->overlay()->isVisible());
            page.tool()->overlay()->okButton()->click();
        }
    }
}

// A desktop without hotkeys: the page says so in the hotkeys' place, offers
// no hotkey buttons, and finishes without registering any.
TEST_F(CapturePages, WithoutDesktopHotkeysFinishSaysSoAndRegistersNone)
{
    setup.mode = kCaptureFullScreen;
    CCaptureFinishPage page(setup, host);
    for (bool available : { false, true }) {
        host.available = available;
        host.registrations = 0;
        page.initializePage();
        EXPECT_EQ(page.noHotkeysNote()->isHidden(), available);
        EXPECT_EQ(page.hotkeyButton(HotkeyRole::StartStop)->isEnabled(), available);
        EXPECT_EQ(page.hotkeyButton(HotkeyRole::PauseResume)->isEnabled(), available);
        EXPECT_TRUE(page.validatePage());
        EXPECT_EQ(host.registrations, available ? 1 : 0);
    }
    EXPECT_TRUE(page.noHotkeysNote()->text().contains("not available on this desktop"));
    EXPECT_TRUE(services.boxTexts().empty());
}

TEST_F(CapturePages, RecordSoundNeedsDevicesAndHotkeyTextsAreRepaired)
{
    WriteSetting(setting::record_sound, 1);
    host.devices = false;
    host.start = { 9, 255 };
    setup.mode = kCaptureFullScreen;
    CCaptureFinishPage page(setup, host);
    page.initializePage();
    EXPECT_FALSE(page.recordSoundBox()->isChecked());
    EXPECT_EQ(services.boxTexts().back(), "No found sound in device");
    EXPECT_EQ(page.hotkeyButton(HotkeyRole::StartStop)->text(), "Ctrl+Alt+F11");
    EXPECT_EQ(host.start.code, 3);
    EXPECT_EQ(host.start.key, 122);
    // A click without devices unchecks the box again and stores 0.
    page.recordSoundBox()->click();
    EXPECT_FALSE(page.recordSoundBox()->isChecked());
    EXPECT_EQ(ReadSetting(setting::record_sound), 0);
    host.devices = true;
    page.recordSoundBox()->click();
    EXPECT_TRUE(page.soundSetupButton()->isEnabled());
    EXPECT_EQ(ReadSetting(setting::record_sound), 1);
}

// A machine without sound: the frame asks the audio layer, which finds no
// device behind SDL's dummy driver, and the box cannot be checked.
TEST_F(CapturePages, WithoutSoundHardwareRecordSoundStaysOff)
{
    kvtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    host.devices = AudioIn::hasSoundDevices();
    setup.mode = kCaptureFullScreen;
    CCaptureFinishPage page(setup, host);
    page.initializePage();
    ASSERT_FALSE(page.recordSoundBox()->isChecked());
    page.recordSoundBox()->click();
    EXPECT_FALSE(page.recordSoundBox()->isChecked());
    EXPECT_FALSE(page.soundSetupButton()->isEnabled());
    EXPECT_EQ(services.boxTexts(), (std::vector<std::string> { "No found sound in device" }));
    EXPECT_EQ(ReadSetting(setting::record_sound), 0);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The wizard's two roads: the recording (the user's only one) and the empty
// project behind the first page's hidden choice, with the buttons and
// caption each page shows, going forward and back.
TEST_F(CapturePages, TheWizardLeadsToARecordingOrToAnEmptyProject)
{
    kvtest::TempDir dir;
    WriteSetting(setting::default_project_dir, dir.path().string());
    WriteSetting(setting::capture_mode, 1);
    CNewProjectSheet sheet(host);
    sheet.show();
    auto shows = [&](int id, bool back, bool next, bool finish) {
        SCOPED_TRACE(id);
        EXPECT_EQ(sheet.currentId(), id);
        EXPECT_EQ(
            sheet.button(QWizard::BackButton)->isVisible() && sheet.button(QWizard::BackButton)->isEnabled(),
            back);
        EXPECT_EQ(
            sheet.button(QWizard::NextButton)->isVisible() && sheet.button(QWizard::NextButton)->isEnabled(),
            next);
        EXPECT_EQ(sheet.button(QWizard::FinishButton)->isVisible(), finish);
    };
    shows(CNewProjectSheet::kNamePage, false, true, false);
    EXPECT_EQ(sheet.windowTitle(), "Create new project");
    ASSERT_TRUE(sheet.namePage()->recordingButton()->isChecked());
    EXPECT_FALSE(sheet.namePage()->emptyProjectButton()->isVisibleTo(&sheet));
    sheet.namePage()->nameEdit()->setText(QStringLiteral("demo"));

    sheet.next();
    shows(CNewProjectSheet::kCapturePage, true, true, false);
    EXPECT_EQ(sheet.windowTitle(), "Choose capture mode");
    sheet.next();
    shows(CNewProjectSheet::kFinishPage, true, false, true);
    EXPECT_EQ(sheet.setup().mode, kCaptureArea);
    EXPECT_EQ(sheet.windowTitle(), "Capture from rectangle");
    // The title follows the page shown, back and forth.
    sheet.back();
    shows(CNewProjectSheet::kCapturePage, true, true, false);
    EXPECT_EQ(sheet.windowTitle(), "Choose capture mode");
    sheet.next();
    EXPECT_EQ(sheet.windowTitle(), "Capture from rectangle");
    sheet.back();
    sheet.back();
    shows(CNewProjectSheet::kNamePage, false, true, false);
    EXPECT_EQ(sheet.windowTitle(), "Create new project");

    sheet.namePage()->emptyProjectButton()->setChecked(true);
    sheet.next();
    shows(CNewProjectSheet::kEmptyPage, true, false, true);
    EXPECT_EQ(sheet.windowTitle(), "Create new project");
    sheet.back();
    shows(CNewProjectSheet::kNamePage, false, true, false);
    EXPECT_EQ(sheet.windowTitle(), "Create new project");
    sheet.next();
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.setup().armed, 1);
    EXPECT_EQ(sheet.setup().projectName, "demo");
    EXPECT_EQ(sheet.setup().projectFolder, (dir.path() / "demo").string());
    // The area chosen on the way does not make the empty project a recording.
    EXPECT_EQ(sheet.setup().mode, kCaptureNone);
    EXPECT_EQ(host.registrations, 0);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The compact recorder: every button has its four faces from the program
// folder, and each hands its own command on.
TEST_F(CapturePages, TheRecorderPanelShowsItsFacesAndHandsOnItsCommands)
{
    const std::filesystem::path folder = std::filesystem::path(KV_BINARY_DIR) / "bin" / "data";
    for (int n = 1; n <= 7; ++n) {
        const QImage faces = LoadRecorderFaces(folder / "ui2", n);
        ASSERT_EQ(faces.size(), QSize(156, 40));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(qAlpha(faces.pixel(k * 39 + 19, 20)), 255) << "face " << n << " " << k << " missing";
        EXPECT_NE(faces.copy(0, 0, 39, 40), faces.copy(39, 0, 39, 40)) << "pressed looks like at rest";
    }
    EXPECT_EQ(qAlpha(LoadRecorderFaces(folder / "no such folder", 1).pixel(19, 20)), 0);

    std::vector<int> posted;
    int stops = 0, pauses = 0;
    RecorderPanelActions actions { [&](int command) { posted.push_back(command); }, [&] { ++stops; },
        [&] { ++pauses; } };
    CGlimpserDlg panel(host, actions, folder);
    EXPECT_EQ(panel.windowTitle(), "Glimpser");
    const struct {
        CGlimpserDlg::Button button;
        std::vector<int> posted;
        int stops, pauses;
    } cases[] = {
        { CGlimpserDlg::kRecord, { 950 }, 0, 0 },
        { CGlimpserDlg::kPlay, {}, 0, 0 },
        { CGlimpserDlg::kStop, {}, 1, 0 },
        { CGlimpserDlg::kPause, {}, 0, 1 },
        { CGlimpserDlg::kHelp, { 363 }, 0, 0 },
        { CGlimpserDlg::kExit, { 57665 }, 0, 0 },
    };
    for (const auto& c : cases) {
        posted.clear();
        stops = pauses = 0;
        EXPECT_EQ(panel.button(c.button)->size(), QSize(39, 40));
        panel.button(c.button)->click();
        EXPECT_EQ(posted, c.posted) << c.button;
        EXPECT_EQ(stops, c.stops) << c.button;
        EXPECT_EQ(pauses, c.pauses) << c.button;
    }
    RecorderFaceButton* stop = panel.button(CGlimpserDlg::kStop);
    EXPECT_EQ(stop->faceOffset(), 0);
    stop->setDown(true);
    EXPECT_EQ(stop->faceOffset(), 39);
    stop->setDown(false);
    stop->setEnabled(false);
    EXPECT_EQ(stop->faceOffset(), 117);
}

// The compact recorder's settings say, as the finish page does, when the
// desktop offers no hotkeys: the note in their place, their buttons
// disabled, and OK registers none.
TEST_F(CapturePages, EzConfigWithoutDesktopHotkeysSaysSoAndRegistersNone)
{
    for (bool available : { false, true }) {
        SCOPED_TRACE(available);
        host.available = available;
        host.registrations = 0;
        CEzConfigDlg dialog(host);
        ASSERT_NE(dialog.noHotkeysNote(), nullptr);
        EXPECT_EQ(dialog.noHotkeysNote()->isHidden(), available);
        EXPECT_TRUE(dialog.noHotkeysNote()->text().contains("not available on this desktop"));
        EXPECT_EQ(dialog.controls().hotkeyButton(HotkeyRole::StartStop)->isEnabled(), available);
        EXPECT_EQ(dialog.controls().hotkeyButton(HotkeyRole::PauseResume)->isEnabled(), available);
        dialog.accept();
        EXPECT_EQ(host.registrations, available ? 1 : 0);
    }
    EXPECT_TRUE(services.boxTexts().empty());
}

TEST_F(CapturePages, EzConfigStoresItsChoicesAndRegistersTheHotkeysAgain)
{
    WriteSetting(setting::ezmode, 1);
    WriteSetting(setting::capture_mode, 2);
    host.rate = 25;
    {
        CEzConfigDlg dialog(host);
        EXPECT_TRUE(dialog.ezModeButton(1)->isChecked());
        EXPECT_TRUE(dialog.captureModeButton(2)->isChecked());
        EXPECT_EQ(dialog.controls().rateBox()->text(), "25");
        EXPECT_EQ(dialog.controls().hotkeyButton(HotkeyRole::StartStop)->text(), "Alt+S");
        dialog.ezModeButton(2)->setChecked(true);
        dialog.captureModeButton(0)->setChecked(true);
        dialog.controls().recordSoundBox()->click();
        dialog.accept();
    }
    EXPECT_EQ(ReadSetting(setting::ezmode), 2);
    EXPECT_EQ(ReadSetting(setting::capture_mode), 0);
    EXPECT_EQ(ReadSetting(setting::record_sound), 1);
    EXPECT_TRUE(host.recordSound);
    EXPECT_EQ(host.rate, 25);
    EXPECT_EQ(host.registrations, 1);

    // Stored values no button stands for stay as they are.
    WriteSetting(setting::ezmode, 5);
    WriteSetting(setting::capture_mode, 7);
    {
        CEzConfigDlg dialog(host);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(dialog.ezModeButton(i)->isChecked());
            EXPECT_FALSE(dialog.captureModeButton(i)->isChecked());
        }
        dialog.controls().rateSlider()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCoreApplication::processEvents();
        dialog.accept();
    }
    EXPECT_EQ(ReadSetting(setting::ezmode), 5);
    EXPECT_EQ(ReadSetting(setting::capture_mode), 7);
    EXPECT_EQ(host.rate, 1);
    EXPECT_EQ(host.registrations, 2);
}

} // namespace
} // namespace kv
