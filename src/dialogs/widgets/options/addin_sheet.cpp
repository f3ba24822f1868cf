/*
 * Builds the tabbed Options sheet and moves values between the stored settings and its pages. The
 * recording and presentation pages load a copy into m_values when constructed; their controls
 * change that copy or are read back at OK, and OnOK stores the result. CAddinSheet drives the
 * pages: Apply validates the presentation page before the first page may store, then runs the
 * saved callback, while reject calls OnCancel on the pages. The speed test on the recording page
 * can end in WarnOfFreezes, which looks through the owner's parents so as not to open a sheet over
 * a sheet.
 */
#include "dialogs/widgets/options/addin_sheet.h"

#include "dialogs/capture/capture_choices.h"
#include "dialogs/capture/grabber_speed.h"
#include "dialogs/capture/hotkey_keys.h"
#include "dialogs/widgets/capture/capture_set_dlg.h"
#include "dialogs/widgets/capture/hotkey_edit.h"
#include "dialogs/widgets/capture/hotkeys_note.h"
#include "dialogs/widgets/capture/sound_set_dlg.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "platform/audio/audio_in.h"
#include "platform/desktop_session.h"
#include "platform/profile_register.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace kv {

namespace {

// The object name is separate from the translated caption, so a lookup by name works whatever
// language is shown.
QRadioButton* Radio(const char* text, const char* name, QWidget* parent)
{
    auto* button = new QRadioButton(TranslatedQ(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QCheckBox* Check(const char* text, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(TranslatedQ(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

std::string DocumentsFolder()
{
    return appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
}

} // namespace

// ---- the recording page ----------------------------------------------------

CAddinDlg::CAddinDlg(QWidget* parent)
    : QWidget(parent)
    , m_values(LoadRecordPageValues())
    , m_sound { ReadSetting(setting::ex_nbits), ReadSetting(setting::ex_nfrequency),
        ReadSetting(setting::ex_wavesound) }
{
    setObjectName(QStringLiteral("CAddinDlg"));
    // The handler captures this, so the registration must end before the page does; the destructor
    // sees to that. window() is looked up when the message arrives, because the page sits inside a
    // tab widget and it is the surrounding top-level sheet that has to come up.
    m_window = RegisterWindow([this](const Message& message) {
        if (message.message != WM_KV_ADDIN_RAISE)
            return;
        QWidget* sheet = window();
        // showNormal is kept to the minimized case, since it would also take a maximized sheet out
        // of that state.
        if (sheet->isMinimized())
            sheet->showNormal();
        sheet->raise();
        sheet->activateWindow();
    });
    auto* layout = new QVBoxLayout(this);

    auto* mode = new QGroupBox(TranslatedQ("Capture mode"), this);
    auto* modeLayout = new QVBoxLayout(mode);
    // The session type decides the first button's caption, whether GDI is shown and whether the
    // speed test can be started.
    const GrabberChoiceLook look = GrabberChoiceLookFor(desktopSession() == DesktopSessionType::Wayland);
    m_direct = Radio(look.firstText, "directX", mode);
    m_gdi = Radio("GDI", "gdi", mode);
    m_gdi->setVisible(look.secondShown);
    modeLayout->addWidget(m_direct);
    modeLayout->addWidget(m_gdi);
    auto* grabbers = new QButtonGroup(mode);
    grabbers->addButton(m_direct);
    grabbers->addButton(m_gdi);
    // Another stored grabber checks neither and stays until one is clicked.
    m_direct->setChecked(m_values.captureType == 0 || !look.secondShown);
    // With GDI hidden, a stored 1 shows as the first button checked, yet m_values.captureType
    // stays 1 until a click or a speed test changes it. Opening the sheet does not by itself alter
    // the stored choice.
    m_gdi->setChecked(m_values.captureType == 1 && look.secondShown);
    connect(m_direct, &QRadioButton::clicked, this, [this] { m_values.captureType = 0; });
    connect(m_gdi, &QRadioButton::clicked, this, [this] { m_values.captureType = 1; });
    m_automatic = new QPushButton(TranslatedQ("&Select a mode automatically..."), mode);
    m_automatic->setObjectName(QStringLiteral("automatic"));
    connect(m_automatic, &QPushButton::clicked, this, &CAddinDlg::TestCaptureSpeed);
    m_automatic->setEnabled(look.speedTest);
    modeLayout->addWidget(m_automatic);
    layout->addWidget(mode);

    auto* rate = new QGroupBox(TranslatedQ("Capture times per sec"), this);
    auto* rateLayout = new QHBoxLayout(rate);
    m_rateText = new QLineEdit(QString::number(m_values.captureRate), rate);
    m_rateText->setObjectName(QStringLiteral("rate"));
    m_rateText->setReadOnly(true);
    m_rateText->setMaximumWidth(50);
    m_slider = new QSlider(Qt::Horizontal, rate);
    m_slider->setObjectName(QStringLiteral("rateSlider"));
    m_slider->setRange(kRateSliderMin, kRateSliderMax);
    m_slider->setValue(m_values.captureRate);
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_values.captureRate = m_slider->value();
        m_rateText->setText(QString::number(m_values.captureRate));
    });
    rateLayout->addWidget(m_rateText);
    rateLayout->addWidget(m_slider, 1);
    layout->addWidget(rate);

    auto* keys = new QGroupBox(TranslatedQ("Record Hotkey"), this);
    auto* keysLayout = new QGridLayout(keys);
    keysLayout->addWidget(new QLabel(TranslatedQ("Start / Stop"), keys), 0, 0);
    keysLayout->addWidget(new QLabel(TranslatedQ("Pause / Resume"), keys), 1, 0);
    m_startStop = new QPushButton(keys);
    m_startStop->setObjectName(QStringLiteral("startStop"));
    m_pauseResume = new QPushButton(keys);
    m_pauseResume->setObjectName(QStringLiteral("pauseResume"));
    KeepUntranslated(m_startStop);
    KeepUntranslated(m_pauseResume);
    keysLayout->addWidget(m_startStop, 0, 1);
    keysLayout->addWidget(m_pauseResume, 1, 1);
    m_noHotkeys = MakeNoHotkeysNote(keys);
    keysLayout->addWidget(m_noHotkeys, 2, 0, 1, 2);
    connect(m_startStop, &QPushButton::clicked, this, [this] { ChooseHotkey(HotkeyRole::StartStop); });
    connect(m_pauseResume, &QPushButton::clicked, this, [this] { ChooseHotkey(HotkeyRole::PauseResume); });
    UpdateHotkeyTexts();
    layout->addWidget(keys);

    auto* audio = new QGroupBox(TranslatedQ("Audio"), this);
    auto* audioLayout = new QHBoxLayout(audio);
    m_recordSound = Check("Record sound", "recordSound", audio);
    m_recordSound->setChecked(m_values.isRecordSound != 0);
    auto* setup = new QPushButton(TranslatedQ("&Setup..."), audio);
    // Has to be set before ApplyRecordSound first runs at the end of this group, because that
    // method enables or disables the button through this pointer.
    m_soundSetup = setup;
    connect(m_recordSound, &QCheckBox::clicked, this, [this](bool on) {
        ApplyRecordSound(on);
        // Reads the box again instead of using `on`, because ApplyRecordSound may just have
        // cleared it: ticking the box without sound devices arrives with on = true, and 0 is
        // written.
        WriteSetting(setting::record_sound, m_recordSound->isChecked() ? 1 : 0);
    });
    connect(setup, &QPushButton::clicked, this, [this] {
        // An accepted choice waits in m_sound until OnOK writes it; a cancelled dialog leaves the
        // previous one in place.
        CSoundSetDlg dialog(m_sound, this);
        if (dialog.exec() == QDialog::Accepted)
            m_sound = dialog.choice();
    });
    audioLayout->addWidget(m_recordSound);
    audioLayout->addStretch(1);
    audioLayout->addWidget(setup);
    layout->addWidget(audio);
    // Brings the page in line with the loaded value. A stored 1 on a machine without sound devices
    // therefore shows the message while the page is being built and leaves the box clear; this
    // call changes m_values but does not write the setting.
    ApplyRecordSound(m_recordSound->isChecked());

    m_tips = Check("Show record trackbar tip next time.", "recordTips", this);
    m_tips->setChecked(m_values.recordTips == 1);
    connect(
        m_tips, &QCheckBox::clicked, this, [](bool on) { WriteSetting(setting::record_tips, on ? 1 : 0); });
    layout->addWidget(m_tips);
    layout->addStretch(1);
}

CAddinDlg::~CAddinDlg()
{
    // Ends the registration whose handler refers to this page, so a later message cannot reach a
    // destroyed object.
    UnregisterWindow(m_window);
}

void CAddinDlg::SetHotkeysAvailable(bool available)
{
    ShowHotkeysAvailable(available, m_noHotkeys, m_startStop, m_pauseResume);
}

void CAddinDlg::UpdateHotkeyTexts()
{
    m_startStop->setText(QString::fromStdString(
        RepairedHotkeyText(HotkeyRole::StartStop, m_values.beginAc, m_values.beginKey)));
    m_pauseResume->setText(
        QString::fromStdString(RepairedHotkeyText(HotkeyRole::PauseResume, m_values.endAc, m_values.endKey)));
}

// Edits one of the two hotkeys through references into m_values, so the rest of the method is the
// same for both roles. The values hold a modifier code while the dialog works with flags, hence
// the conversion on the way in and back on the way out. A cancelled dialog leaves code and key as
// they were.
void CAddinDlg::ChooseHotkey(HotkeyRole role)
{
    const bool start = role == HotkeyRole::StartStop;
    int& code = start ? m_values.beginAc : m_values.endAc;
    int& key = start ? m_values.beginKey : m_values.endKey;
    CSelectHotkeyDlg dialog(
        TranslatedQ(start ? "Press the key combination that will start and stop video capture"
                          : "Press the key combination that will pause and resume video capture"),
        key, FlagsFromModifierCode(code), this);
    if (dialog.exec() == QDialog::Accepted) {
        code = ModifierCodeFromFlags(dialog.flags());
        key = dialog.key();
    }
    UpdateHotkeyTexts();
}

void CAddinDlg::TestCaptureSpeed()
{
    // Declared outside the inner block, whose end destroys the status window before the sheet is
    // activated again and a warning can open. Without a result the page keeps its grabber.
    std::optional<GrabberChoice> choice;
    {
        // The page's own status window, centred over the page.
        QLabel status(
            TranslatedQ("Waiting for test capture speed..."), this, Qt::Tool | Qt::FramelessWindowHint);
        status.setObjectName(QStringLiteral("testStatus"));
        status.setFrameStyle(QFrame::Box);
        status.setMargin(12);
        // The label needs its final size first, because the centring below moves a rectangle of
        // that size: a 200 by 40 label over a page centred at (500, 400) gets its top left corner
        // near (400, 380).
        status.adjustSize();
        QRect where = status.frameGeometry();
        where.moveCenter(mapToGlobal(rect().center()));
        status.move(where.topLeft());
        status.show();
        // repaint draws at once. The test that follows blocks the event loop, so a queued paint
        // would come too late to be seen.
        status.repaint();
        choice = TestGrabbers(m_captureServices);
    }
    window()->activateWindow();
    if (!choice)
        return;
    // setChecked does not emit clicked, so the handlers that otherwise set captureType do not run
    // and the value is set here as well. A GDI result gives 1 and checks m_gdi; the other result
    // gives 0 and checks m_direct.
    m_values.captureType = choice->button == kGrabberGdi ? 1 : 0;
    (choice->button == kGrabberGdi ? m_gdi : m_direct)->setChecked(true);
    if (choice->freezeWarning)
        WarnOfFreezes(this);
}

// Swaps the check for the whole process and hands the old one back, so that a caller can restore
// it later. Pages that exist already use the new check from their next click on "Record sound".
std::function<bool()> CAddinDlg::SetSoundDevicesCheck(std::function<bool()> check)
{
    std::function<bool()> previous = SoundDevicesCheck();
    SoundDevicesCheck() = std::move(check);
    return previous;
}

std::function<bool()>& CAddinDlg::SoundDevicesCheck()
{
    // Created at the first use and shared by all pages, so the check can be replaced before a page
    // is constructed.
    static std::function<bool()> check = [] { return AudioIn::hasSoundDevices(); };
    return check;
}

void CAddinDlg::ApplyRecordSound(bool wanted)
{
    // An empty function counts as having no sound devices; calling it without the first test would
    // throw std::bad_function_call.
    if (wanted && !(SoundDevicesCheck() && SoundDevicesCheck()())) {
        wanted = false;
        // This does not emit clicked, so the method is not entered a second time.
        m_recordSound->setChecked(false);
        ShowMessageBox(this, "No found sound in device", MB_OK);
    }
    m_values.isRecordSound = wanted ? 1 : 0;
    m_soundSetup->setEnabled(wanted);
}

void CAddinDlg::OnOK()
{
    // The sound format is kept in m_sound, apart from m_values, and so needs its own writes.
    WriteSetting(setting::ex_nbits, m_sound.bits);
    WriteSetting(setting::ex_nfrequency, m_sound.rate);
    WriteSetting(setting::ex_wavesound, m_sound.source);
    StoreRecordPageValues(m_values);
}

void CAddinDlg::OnCancel()
{
    RestoreRecordPageTips(m_values);
}

// ---- the presentation page -------------------------------------------------

CAddinPowerPointPage::CAddinPowerPointPage(bool addinAsked, QWidget* parent)
    : QWidget(parent)
    , m_values(LoadPowerPointPageValues(DocumentsFolder()))
{
    setObjectName(QStringLiteral("CAddinPowerPointPage"));
    auto* layout = new QVBoxLayout(this);
    m_about = new QLabel(TranslatedQ("How the presentation add-in of Kelvo's Windows build records a "
                                     "presentation's slide show: the size of the show's window, the pointer, "
                                     "when the recording starts and where its projects are kept."),
        this);
    m_about->setObjectName(QStringLiteral("about"));
    m_about->setWordWrap(true);
    layout->addWidget(m_about);
    auto* size = new QGridLayout;
    size->addWidget(new QLabel(TranslatedQ("Width:"), this), 0, 0);
    m_width = new QLineEdit(QString::number(m_values.width), this);
    m_width->setObjectName(QStringLiteral("width"));
    size->addWidget(m_width, 0, 1);
    size->addWidget(new QLabel(TranslatedQ("Height:"), this), 1, 0);
    m_height = new QLineEdit(QString::number(m_values.height), this);
    m_height->setObjectName(QStringLiteral("height"));
    size->addWidget(m_height, 1, 1);
    m_fullScreen = Check("FullScreen", "fullScreen", this);
    m_fullScreen->setChecked(m_values.fullScreen != 0);
    size->addWidget(m_fullScreen, 0, 2);
    m_hideMouse = Check("Hide mouse track", "hideMouse", this);
    m_hideMouse->setChecked(m_values.hideMouse != 0);
    size->addWidget(m_hideMouse, 1, 2);
    layout->addLayout(size);
    // Width and height can be edited only while FullScreen is clear. The isEnabled test keeps them
    // disabled once the page has been locked further down, even if the check box is later toggled
    // from code.
    auto enableSize = [this] {
        m_width->setEnabled(m_fullScreen->isEnabled() && !m_fullScreen->isChecked());
        m_height->setEnabled(m_fullScreen->isEnabled() && !m_fullScreen->isChecked());
    };
    enableSize();
    // toggled, unlike clicked, also reports changes made with setChecked, so the two fields follow
    // those too.
    connect(m_fullScreen, &QCheckBox::toggled, this, enableSize);

    auto* mode = new QGroupBox(TranslatedQ("Record mode"), this);
    auto* modeLayout = new QVBoxLayout(mode);
    m_startWithShow = Radio("Launch Presentation and Start recording.", "startWithShow", mode);
    m_startWithHotkey
        = Radio("Launch Presentation and press hotkey to start recording.", "startWithHotkey", mode);
    modeLayout->addWidget(m_startWithShow);
    modeLayout->addWidget(m_startWithHotkey);
    (m_values.showMode == 0 ? m_startWithShow : m_startWithHotkey)->setChecked(true);
    layout->addWidget(mode);

    m_showNote = Check("Show hotkey tip next time.", "showNote", this);
    m_showNote->setChecked(m_values.showNote == 1);
    // Writes the same setting as the "Show tip again." box of the reminder dialogs.
    connect(m_showNote, &QCheckBox::clicked, this,
        [](bool on) { WriteSetting(setting::ppt_show_note, on ? 1 : 0); });
    layout->addWidget(m_showNote);

    layout->addWidget(new QLabel(TranslatedQ("Project directory"), this));
    auto* folderRow = new QHBoxLayout;
    m_folder = new QLineEdit(QString::fromStdString(m_values.folder), this);
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setReadOnly(true);
    m_browse = new QPushButton(TranslatedQ("&Browse..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    connect(m_browse, &QPushButton::clicked, this, &CAddinPowerPointPage::Browse);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    layout->addLayout(folderRow);
    layout->addStretch(1);

    // Only the add-in starts a slide show: in Kelvo's own options the
    // settings can change nothing on this system.
    if (!addinAsked) {
        const QString why
            = TranslatedQ("Only the presentation add-in of Kelvo's Windows build starts a slide "
                          "show: on this system these settings change nothing.");
        // The controls are disabled but still show their loaded values, and OnOK still reads them.
        for (QWidget* w : std::initializer_list<QWidget*> { m_width, m_height, m_fullScreen, m_hideMouse,
                 mode, m_startWithShow, m_startWithHotkey, m_showNote, m_folder, m_browse }) {
            w->setEnabled(false);
            w->setToolTip(why);
        }
    }
}

void CAddinPowerPointPage::Browse()
{
    std::string chosen;
    if (BrowseForFolder(chosen, TranslatedQ("Choose project root directory"), this, {}, m_values.folder)
        && !chosen.empty()) {
        // Kept in m_values as well as written, because OnOK takes the folder from there and not
        // from the read-only field.
        m_values.folder = chosen;
        WriteFileNameSetting(setting::ppt_dir, chosen);
        m_folder->setText(QString::fromStdString(chosen));
    }
}

// Looks at both fields even while FullScreen is ticked, because OnOK stores both numbers either
// way. It stops at the first bad field and puts the focus there, so the user gets one message at a
// time.
bool CAddinPowerPointPage::Validate()
{
    for (QLineEdit* edit : { m_width, m_height }) {
        bool ok = false;
        // The number itself is dropped, as just the success flag matters here: " 640 " passes
        // after trimming, while "64.5" and an empty field fail.
        edit->text().trimmed().toInt(&ok);
        if (!ok) {
            ShowMessageBox(this, "Please enter an integer.", MB_OK);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

// Relies on Validate having passed, since toInt returns 0 for text that is not a number and that 0
// would be stored. The changes go into a copy, so m_values stays available to OnCancel.
void CAddinPowerPointPage::OnOK()
{
    PowerPointPageValues v = m_values;
    v.width = m_width->text().trimmed().toInt();
    v.height = m_height->text().trimmed().toInt();
    v.fullScreen = m_fullScreen->isChecked() ? 1 : 0;
    v.hideMouse = m_hideMouse->isChecked() ? 1 : 0;
    // The constructor shows a showMode other than 0 as the hotkey button, so a loaded 2 comes back
    // from here as 1.
    v.showMode = m_startWithHotkey->isChecked() ? 1 : 0;
    StorePowerPointPageValues(v);
}

void CAddinPowerPointPage::OnCancel()
{
    RestorePowerPointPageNote(m_values);
}

// ---- the sheet -------------------------------------------------------------

CAddinSheet::CAddinSheet(
    const QString& caption, bool withoutCapturePage, std::function<void()> saved, QWidget* parent)
    : QDialog(parent)
    , m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("CAddinSheet"));
    setWindowTitle(caption);
    // Done during construction because changing the window flags of a visible widget hides it.
    if (ReadSetting(setting::ppt_mode) == 1)
        setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_record = new CAddinDlg(m_tabs);
    m_tabs->addTab(m_record, TranslatedQ("Kelvaro"));
    // Without this page m_capture stays null, which is why Apply and reject test it before use.
    if (!withoutCapturePage) {
        m_capture = new CCaptureSetDlg(-1, m_tabs);
        m_tabs->addTab(m_capture, TranslatedQ("Capture Setting"));
    }
    // The flag that leaves out the capture tab also stands for addinAsked, so the presentation
    // controls are usable exactly when that tab is absent.
    m_powerPoint = new CAddinPowerPointPage(withoutCapturePage, m_tabs);
    m_tabs->addTab(m_powerPoint, TranslatedQ("PowerPoint"));
    layout->addWidget(m_tabs);
    AddOkCancelButtons(*this, *layout);
    // Apply stores what OK stores and keeps the sheet open.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        m_apply = buttons->addButton(TranslatedQ("&Apply"), QDialogButtonBox::ApplyRole);
        m_apply->setObjectName(QStringLiteral("apply"));
        connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    }
}

bool CAddinSheet::Apply()
{
    // Validation comes before the first OnOK, so a bad width or height leaves all pages unstored
    // instead of half of them. The page is brought to the front because the user may have pressed
    // OK on another tab.
    if (!m_powerPoint->Validate()) {
        m_tabs->setCurrentWidget(m_powerPoint);
        return false;
    }
    m_record->OnOK();
    if (m_capture)
        m_capture->OnOK();
    m_powerPoint->OnOK();
    // Runs after the pages have stored, so the callback can read the new settings. An empty
    // callback is allowed.
    if (m_saved)
        m_saved();
    return true;
}

void CAddinSheet::accept()
{
    // A refused Apply leaves the sheet open with the user's entries intact.
    if (Apply())
        QDialog::accept();
}

// Escape and the window's close button also arrive here through QDialog, so the pages get their
// OnCancel on those ways out too.
void CAddinSheet::reject()
{
    m_record->OnCancel();
    if (m_capture)
        m_capture->OnCancel();
    m_powerPoint->OnCancel();
    QDialog::reject();
}

// ---- the freeze warning ----------------------------------------------------

void WarnOfFreezes(QWidget* owner)
{
    ShowMessageBox(owner, "Freeze may happen, close Hardware accleration and then have a try.", MB_OK);
    // Inside the Options sheet already: a second sheet over it would have
    // its values overwritten by the first one's OK.
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (qobject_cast<CAddinSheet*>(w))
            return;
    // exec returns when the sheet is closed, so it can live on the stack. A null owner skips the
    // search above and gives a sheet without a parent.
    CAddinSheet sheet(TranslatedQ("Kelvaro"), false, {}, owner);
    sheet.exec();
}

} // namespace kv
