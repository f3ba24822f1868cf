/*
 * Two wizard pages settle what a recording captures. The first turns the checked radio button into
 * a stored setting and into the mode of the shared CaptureSetup; the second reads that mode each
 * time it is entered, so the first page's validatePage has to succeed before it. On the second
 * page the selection tool reports a window or an area through callbacks into members, and Finish
 * copies these into the setup, checks them and passes sound, rate and hotkeys to the host. On
 * Wayland a ScreenCastOfferQuery may answer at any moment while the pages are up, so both take its
 * answer by signal and also look at it when they are set up or entered.
 */
#include "dialogs/widgets/capture/capture_pages.h"

#include "core/util/fill_text.h"
#include "dialogs/capture/capture_choices.h"
#include "dialogs/capture/grabber_speed.h"
#include "dialogs/capture/screen_cast_notes.h"
#include "dialogs/widgets/capture/capture_button.h"
#include "dialogs/widgets/capture/hotkeys_note.h"
#include "dialogs/widgets/capture/record_controls.h"
#include "dialogs/widgets/capture/screen_cast_offer_query.h"
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/options/addin_sheet.h"
#include "platform/app_services.h"
#include "platform/desktop_session.h"
#include "platform/profile_register.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWizard>

#include <utility>

namespace kv {

namespace {

QString Tr(const char* text)
{
    return TranslatedQ(text);
}

// A Wayland desktop records through its portal, which picks windows itself.
bool OnWayland()
{
    return desktopSession() == DesktopSessionType::Wayland;
}

} // namespace

// ---- capture mode --------------------------------------------------------

CCapturePage::CCapturePage(CaptureSetup& setup, CaptureHost& host, QWidget* parent)
    : QWizardPage(parent)
    , m_setup(setup)
    , m_host(host)
{
    setObjectName(QStringLiteral("CCapturePage"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Tr("Choose Capture Mode"), this);
    layout->addWidget(title);
    const char* texts[3]
        = { "Capture a single window", "Capture an area of the screen", "Capture full screen" };
    const char* notes[3] = {
        "You will be asked to select a specific window for recording. \nAll your actions in that window will "
        "be "
        "recorded.",
        "You will be asked to draw a rectangle around the area you \nwish to capture. All your actions in "
        "that area "
        "will be recorded.",
        "Everything on the screen will be recorded.",
    };
    // The button ids 0 to 2 are also the indices into m_modes and m_notes and the numbers
    // validatePage stores, so the order of the texts, the notes and the stored values has to stay
    // the same.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(Tr(texts[i]), this);
        QFont bold = m_modes[i]->font();
        bold.setWeight(QFont::Bold);
        m_modes[i]->setFont(bold);
        group->addButton(m_modes[i], i);
        // isComplete depends on which mode is checked, so the wizard has to ask again after each
        // toggle to keep Next in step.
        connect(m_modes[i], &QRadioButton::toggled, this, &CCapturePage::completeChanged);
        layout->addWidget(m_modes[i]);
        auto* note = m_notes[i] = new QLabel(Tr(notes[i]), this);
        note->setContentsMargins(24, 0, 0, 8);
        layout->addWidget(note);
    }
    layout->addStretch();
    // The stored number goes through CaptureModeOfStored and back to an index. When that yields
    // kCaptureNone no button is checked, and validatePage refuses to go on until the user picks
    // one.
    const int mode = CaptureModeOfStored(ReadSetting(setting::capture_mode));
    if (mode != kCaptureNone)
        m_modes[StoredOfCaptureMode(mode)]->setChecked(true);
}

void CCapturePage::SetScreenCastOffer(ScreenCastOfferQuery* offer)
{
    m_castOffer = offer;
    if (!offer)
        return;
    // The order matters: ShowScreenCastOffer may first turn the window mode off and check another,
    // then completeChanged lets the wizard enable Next, and only then can a waiting Return click
    // it, as a click on a disabled button does nothing.
    connect(offer, &ScreenCastOfferQuery::answered, this, [this] {
        ShowScreenCastOffer();
        emit completeChanged();
        // Taking the value and clearing it in one step lets one Return press Next once at most. It
        // counts only if the mode it was meant for is still checked and enabled: Return on mode 0,
        // answered by a desktop without windows, leaves mode 1 checked, so the page stays and the
        // user sees the change.
        const int waited = std::exchange(m_returnWaits, -1);
        if (waited >= 0 && m_modes[waited]->isChecked() && m_modes[waited]->isEnabled() && wizard()
            && wizard()->currentPage() == this)
            wizard()->button(QWizard::NextButton)->click();
    });
    // Takes an answer that was in before the connection was made; with none yet the call returns
    // without a change.
    ShowScreenCastOffer();
}

void CCapturePage::ShowScreenCastOffer()
{
    // With no answer, or a portal that is not available, the modes stay as they are; only a
    // definite answer without windows goes on to turn the first mode off.
    if (!m_castOffer || !m_castOffer->offer() || !m_castOffer->offer()->available)
        return;
    if (m_castOffer->offersWindows())
        return;
    m_modes[0]->setEnabled(false);
    m_notes[0]->setEnabled(false);
    const PortalScreenCast::Offer& offer = *m_castOffer->offer();
    // The portal can name windows among its source types and still have none to offer, so the
    // reason given depends on that bit and not on offersWindows alone.
    m_notes[0]->setText((offer.sourceTypes & PortalScreenCast::kWindow)
            ? Tr("This desktop offered no windows to record: its window list is not running.")
            : Tr("This desktop records whole screens only, not single windows."));
    // An area or full screen choice already made is kept. Only a checked window mode, or no choice
    // at all, moves to the area mode. The focus follows just while the page is visible; otherwise
    // initializePage sets it on entry.
    if (m_modes[0]->isChecked() || (!m_modes[1]->isChecked() && !m_modes[2]->isChecked())) {
        m_modes[1]->setChecked(true);
        if (isVisible())
            m_modes[1]->setFocus();
    }
}

bool CCapturePage::isComplete() const
{
    // Only the window mode depends on the portal's answer (whether the
    // desktop lists windows); the other modes go on at once, as a portal
    // started on demand can take seconds to answer.
    return !m_castOffer || m_castOffer->offer().has_value() || !m_modes[0]->isChecked();
}

void CCapturePage::initializePage()
{
    // A Return remembered from an earlier visit must not press Next on this one.
    m_returnWaits = -1;
    // Undoes the hiding done by the set-up page, which puts the main window away while something
    // is to be selected.
    m_host.showMainWindow(true);
    // The wizard shows the title of the page it shows (also after Back).
    setWindowTitle(Tr("Choose capture mode"));
    // The keyboard starts on the chosen mode, so that the arrow keys change it.
    QRadioButton* focus = m_modes[0]->isEnabled() ? m_modes[0] : m_modes[1];
    for (QRadioButton* mode : m_modes)
        if (mode->isChecked())
            focus = mode;
    // Queued so that the focus is set from the event loop, once the wizard has finished changing
    // pages, and not while this method still runs.
    QMetaObject::invokeMethod(focus, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

void CCapturePage::cleanupPage()
{
    m_returnWaits = -1;
    QWizardPage::cleanupPage();
}

void CCapturePage::ReturnPressed()
{
    // The second argument is true only while a query is set and has not answered, which tells a
    // page that waits for the desktop from one that is incomplete for good.
    switch (ModePageReturnOf(isComplete(), m_castOffer && !m_castOffer->offer())) {
    case ModePageReturn::GoOn:
        if (wizard())
            wizard()->button(QWizard::NextButton)->click();
        break;
    // Remembers which mode was checked, not just that Return came, so that the handler of answered
    // can tell whether the user or the answer has changed the choice since.
    case ModePageReturn::GoOnOnceOffered:
        for (int i = 0; i < 3; ++i)
            if (m_modes[i]->isChecked())
                m_returnWaits = i;
        break;
    case ModePageReturn::Stay:
        break;
    }
}

bool CCapturePage::validatePage()
{
    int checked = -1;
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            checked = i;
    // A disabled mode is refused even when it is checked. The setup is put back to kCaptureNone so
    // that no mode from an earlier pass remains in it.
    if (checked < 0 || !m_modes[checked]->isEnabled()) {
        m_setup.mode = kCaptureNone;
        return false;
    }
    // The setting keeps the button's index, while the setup gets the mode constant made from it;
    // the two numberings are converted only by CaptureModeOfStored and StoredOfCaptureMode.
    WriteSetting(setting::capture_mode, checked);
    m_setup.mode = CaptureModeOfStored(checked);
    return true;
}

// ---- capture set-up ------------------------------------------------------

CCaptureFinishPage::CCaptureFinishPage(CaptureSetup& setup, CaptureHost& host, QWidget* parent)
    : QWizardPage(parent)
    , m_setup(setup)
    , m_host(host)
{
    setObjectName(QStringLiteral("CCaptureFinishPage"));
    auto* layout = new QGridLayout(this);

    m_instruction = new QLabel(this); // the texts break their own lines
    layout->addWidget(m_instruction, 0, 0, 1, 2);
    // The callbacks capture the page and read m_tool when they run, not now, so they may be filled
    // in before the tool is created below.
    CCaptureButton::Callbacks callbacks;
    callbacks.windowFramed = [this](ScreenWindowId w) {
        ScreenWindows* windows = m_tool->screenWindows();
        const Rect r = windows ? windows->WindowRect(w).value_or(Rect {}) : Rect {};
        const std::string title = windows ? windows->Title(w) : std::string();
        // The window as xwininfo and xprop name it: its title and X id.
        SetInfoTexts(FillText(Tr("Title:   \"%s\""), { title }),
            FillText(Tr("Window id:   0x%x"), { int64_t(w) }),
            FillText(Tr("Rectangle:[%d,%d] - [%d,%d]"), { r.left, r.top, r.right, r.bottom }));
    };
    callbacks.windowPicked = [this](ScreenWindowId w) { m_window = w; };
    callbacks.areaChosen = [this](int x1, int y1, int x2, int y2) {
        // The area is stored with its corners sorted, while the text shows them as drawn: a drag
        // from (300,200) to (100,50) stores 100, 50, 300, 200 and reads [300,200] - [100,50].
        m_area = { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
        SetInfoTexts(FillText(Tr("Rectangle:[%d,%d] - [%d,%d]"), { x1, y1, x2, y2 }), QStringLiteral(" "),
            QStringLiteral(" "));
    };
    // Asked anew at each call, so the excluded rectangle follows the wizard when it is moved.
    callbacks.excluded = [this] { return window()->frameGeometry(); };
    callbacks.screenPicture = [this](std::function<void(QImage, std::string)> done) {
        // The desktop may keep the choice its user made for the picture.
        m_host.ScreenPicture([page = QPointer<CCaptureFinishPage>(this), done = std::move(done)](
                                 QImage picture, const std::string& whyNone) {
            done(std::move(picture), whyNone);
            // Getting the picture may have made the desktop keep a choice, so the button that
            // drops that choice is brought up to date afterwards.
            if (page)
                page->UpdateChooseAgain();
        });
    };
    auto* toolBox = new QVBoxLayout;
    m_tool = new CCaptureButton(callbacks, this);
    m_toolLabel = new QLabel(Tr("Select tool"), this);
    toolBox->addWidget(m_tool, 0, Qt::AlignHCenter);
    toolBox->addWidget(m_toolLabel, 0, Qt::AlignHCenter);
    m_chooseAgain = new QPushButton(this);
    m_chooseAgain->setObjectName(QStringLiteral("chooseAgain"));
    connect(m_chooseAgain, &QPushButton::clicked, this, &CCaptureFinishPage::ChooseAgain);
    toolBox->addWidget(m_chooseAgain, 0, Qt::AlignHCenter);
    layout->addLayout(toolBox, 0, 2);

    auto* info = new QGroupBox(Tr("Information"), this);
    auto* infoLayout = new QVBoxLayout(info);
    for (QLabel*& label : m_info) {
        label = new QLabel(info);
        label->setObjectName(QStringLiteral("info"));
        infoLayout->addWidget(label);
    }
    layout->addWidget(info, 1, 0, 1, 3);

    auto* keys = new QGridLayout;
    m_controls = new RecordControls(m_host, this, keys, 0);
    layout->addLayout(keys, 2, 0, 1, 2);

    auto* grabbers = new QGroupBox(Tr("Capture mode"), this);
    auto* grabberLayout = new QVBoxLayout(grabbers);
    m_grabbers = new QButtonGroup(this);
    // The ids in the group are GrabberButton values, which checkedId gives back in validatePage
    // and which the speed test uses to find its button.
    const std::pair<GrabberButton, const char*> buttons[] = {
        { kGrabberDirect, "DirectX (Default)" },
        { kGrabberGdi, "GDI" },
        { kGrabberHalf, "DirectX 1/2\nfast speed\nlossing" },
        { kGrabberQuarter, "DirectX 1/4\nfastest speed\nlossing" },
    };
    const GrabberChoiceLook look = GrabberChoiceLookFor(OnWayland());
    for (auto [id, text] : buttons) {
        auto* button = new QRadioButton(Tr(id == kGrabberDirect ? look.firstText : text), grabbers);
        m_grabbers->addButton(button, id);
        grabberLayout->addWidget(button);
        // The half and quarter buttons stay hidden on every desktop, but they remain in the group,
        // so a lookup by id still finds them.
        button->setVisible(id == kGrabberDirect || (id == kGrabberGdi && look.secondShown));
    }
    auto* automatic = new QPushButton(Tr("&Select a mode automatically..."), grabbers);
    grabberLayout->addWidget(automatic);
    connect(automatic, &QPushButton::clicked, this, &CCaptureFinishPage::TestCaptureSpeed);
    automatic->setEnabled(look.speedTest);
    layout->addWidget(grabbers, 2, 2);
    m_noHotkeys = MakeNoHotkeysNote(this);
    layout->addWidget(m_noHotkeys, 3, 0, 1, 3);
    // Where the second button is not shown the stored type is ignored and the first button is
    // checked. An id the group does not know gives null and leaves all buttons unchecked.
    if (QAbstractButton* checked = m_grabbers->button(
            look.secondShown ? GrabberButtonOfType(ReadSetting(setting::capture_type)) : kGrabberDirect))
        checked->setChecked(true);

    UpdateHotkeyTexts();
}

void CCaptureFinishPage::initializePage()
{
    // The results of an earlier visit are dropped, since the mode may have changed and the tool
    // has to be used again; Finish then judges only what was picked this time.
    m_window = 0;
    m_area = {};
    const char* title = "";
    switch (m_setup.mode) {
    case kCaptureWindow:
        title = "Capture from window";
        m_tool->SetMode(CCaptureButton::kWindowMode);
        break;
    case kCaptureArea:
        title = "Capture from rectangle";
        m_tool->SetMode(CCaptureButton::kAreaMode);
        break;
    case kCaptureFullScreen:
        title = "Capture full screen";
        break;
    default:
        break;
    }
    // In window mode on Wayland the portal does the picking, so the tool and its label are hidden
    // and the main window need not be put away. An area is still drawn with the tool there.
    const bool portalPicks = OnWayland() && m_setup.mode == kCaptureWindow;
    const bool selecting = (m_setup.mode == kCaptureWindow || m_setup.mode == kCaptureArea) && !portalPicks;
    m_tool->setVisible(m_setup.mode != kCaptureFullScreen && !portalPicks);
    m_toolLabel->setVisible(m_setup.mode != kCaptureFullScreen && !portalPicks);
    ShowInstruction();
    setWindowTitle(*title ? Tr(title) : QString());
    if (selecting)
        m_host.showMainWindow(false);
    for (QLabel* label : m_info)
        label->clear();

    m_chooseAgain->setText(
        Tr(m_setup.mode == kCaptureWindow ? "Choose &another window..." : "Choose &another screen..."));
    // Runs after the mode is known, as both the visibility and the kept choice it asks about
    // depend on it.
    UpdateChooseAgain();

    m_controls->LoadRecordSound();
    m_controls->ShowRate(m_host.captureRate());
    m_controls->UpdateHotkeyTexts();
    ShowHotkeysAvailable(m_host.HotkeysAvailable(), m_noHotkeys, hotkeyButton(HotkeyRole::StartStop),
        hotkeyButton(HotkeyRole::PauseResume));
}

void CCaptureFinishPage::SetScreenCastOffer(ScreenCastOfferQuery* offer)
{
    m_castOffer = offer;
    if (offer)
        connect(offer, &ScreenCastOfferQuery::answered, this, [this] {
            // An answer that comes while the page is hidden is not lost: initializePage calls
            // ShowInstruction on the next entry.
            if (isVisible())
                ShowInstruction();
        });
}

void CCaptureFinishPage::ShowInstruction()
{
    // Where the portal picks the window there is no tool to drag.
    const bool portalPicks = OnWayland() && m_setup.mode == kCaptureWindow;
    // When the portal picks, the full screen text is used, as it does not ask for the tool. The
    // note below still gets the real mode.
    QString text = Tr(CaptureInstruction(portalPicks ? kCaptureFullScreen : m_setup.mode));
    if (m_castOffer && m_castOffer->offer())
        text += QLatin1Char('\n')
            + QString::fromStdString(ScreenCastNote(m_setup.mode, *m_castOffer->offer()));
    m_instruction->setText(text);
}

void CCaptureFinishPage::UpdateChooseAgain()
{
    // Shown where the desktop shares what its user chose; usable while it
    // keeps that choice.
    const bool recordable = m_setup.mode == kCaptureWindow || m_setup.mode == kCaptureArea
        || m_setup.mode == kCaptureFullScreen;
    m_chooseAgain->setVisible(OnWayland() && recordable);
    // The argument tells a kept window choice (true) from a kept screen choice (false). Area and
    // full screen share the second, so forgetting it in one mode forgets it for the other.
    m_chooseAgain->setEnabled(m_host.ShareChoiceKept(m_setup.mode == kCaptureWindow));
}

void CCaptureFinishPage::ChooseAgain()
{
    // When the host reports that it forgot nothing, the area already drawn stays valid and is left
    // alone.
    if (!m_host.ForgetShareChoice(m_setup.mode == kCaptureWindow))
        return;
    UpdateChooseAgain();
    if (m_setup.mode != kCaptureArea)
        return;
    // The area drawn lay over the screen shared before: it is drawn anew
    // over the one the desktop shares now, which it asks for at once.
    m_area = {};
    SetInfoTexts({}, {}, {});
    m_tool->AskForArea();
}

// Back leads to the mode page, so the main window hidden on entry is shown again.
void CCaptureFinishPage::cleanupPage()
{
    m_host.showMainWindow(true);
}

bool CCaptureFinishPage::validatePage()
{
    // checkedId is -1 when no button is checked; this is turned into kGrabberNone before the cast
    // to the enum.
    const auto button = GrabberButton(m_grabbers->checkedId() < 0 ? kGrabberNone : m_grabbers->checkedId());
    WriteSetting(setting::capture_type, CaptureTypeOfButton(button));

    m_setup.armed = 1;
    m_setup.window = m_window;
    m_setup.area = m_area;
    m_setup.recordSound = m_controls->recordSound() ? 1 : 0;
    ScreenWindows* windows = m_tool->screenWindows();
    // The window may have been closed since it was picked, so it is looked up again at Finish and
    // not trusted from the drag.
    const bool windowExists = m_window != 0 && windows && windows->Exists(m_window);
    // On Wayland the portal picks the window when the recording starts.
    std::string problem = CaptureSelectionProblem(m_setup.mode, windowExists || OnWayland(), m_area);
    // The host is asked about the area only when the selection itself has no problem.
    if (problem.empty() && m_setup.mode == kCaptureArea) {
        // The area lies off the one screen the desktop shares: the user may
        // have the desktop share another.
        problem = m_host.AreaProblem(m_area);
        // With a screen choice kept, the user is offered another screen, and the page stays open
        // whether the answer is yes or no, because a new area has to be drawn first. With none
        // kept, the problem falls through to the plain message below.
        if (!problem.empty() && m_host.ShareChoiceKept(false)) {
            if (ShowMessageBox(
                    this, problem + "\n\n" + Translated("Choose another screen to share?"), MB_YESNO)
                == IDYES)
                ChooseAgain();
            return false;
        }
    }
    // A portal still to answer says its no when the recording starts.
    if (m_castOffer && m_castOffer->offer())
        if (std::string cast = ScreenCastProblem(m_setup.mode, *m_castOffer->offer()); !cast.empty())
            problem = cast;
    // A problem found from the portal's offer has replaced one found in the selection, so the user
    // sees a single message.
    if (!problem.empty()) {
        ShowMessageBox(this, problem, MB_OK);
        return false;
    }
    // The host's sound and rate change only after the checks above have passed. When the controls
    // give no rate, the host keeps the one it has.
    m_host.setRecordSound(m_controls->recordSound());
    if (const std::optional<int> rate = m_controls->rate())
        m_host.setCaptureRate(*rate);
    // A hotkey the desktop did not bind blocks nothing: the recording
    // window starts and stops the recording.
    if (m_host.HotkeysAvailable() && !m_host.RegisterRecordHotkeys())
        return false;
    // The frame comes back, or stays hidden for the recording, as the
    // wizard's caller decides.
    return true;
}

void CCaptureFinishPage::SetInfoTexts(const QString& a, const QString& b, const QString& c)
{
    m_info[0]->setText(a);
    m_info[1]->setText(b);
    m_info[2]->setText(c);
}

QPushButton* CCaptureFinishPage::hotkeyButton(HotkeyRole role) const
{
    return m_controls->hotkeyButton(role);
}
QCheckBox* CCaptureFinishPage::recordSoundBox() const
{
    return m_controls->recordSoundBox();
}
QPushButton* CCaptureFinishPage::soundSetupButton() const
{
    return m_controls->soundSetupButton();
}
QLineEdit* CCaptureFinishPage::rateBox() const
{
    return m_controls->rateBox();
}
QSlider* CCaptureFinishPage::rateSlider() const
{
    return m_controls->rateSlider();
}

void CCaptureFinishPage::UpdateHotkeyTexts()
{
    m_controls->UpdateHotkeyTexts();
}

void CCaptureFinishPage::LoadRecordSound()
{
    m_controls->LoadRecordSound();
}

void CCaptureFinishPage::TestCaptureSpeed()
{
    // The status stays up while TestGrabbers runs, which holds this call until it has a result,
    // and is taken down before any warning is shown.
    m_host.ShowStatus(Translated("Waiting for test capture speed..."));
    const std::optional<GrabberChoice> choice = TestGrabbers(CaptureServices {});
    m_host.HideStatus();
    if (!choice)
        return;
    // This only checks a button; the setting is written when the page is finished. Without a
    // result the user's choice stays as it was.
    if (QAbstractButton* button = m_grabbers->button(choice->button))
        button->setChecked(true);
    if (choice->freezeWarning)
        WarnOfFreezes(this);
}

} // namespace kv
