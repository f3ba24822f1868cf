#include "dialogs/widgets/new_project/new_project_sheet.h"

#include "dialogs/new_project/project_folder_rule.h"
#include "dialogs/widgets/capture/capture_pages.h"
#include "dialogs/widgets/capture/screen_cast_offer_query.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "platform/desktop_session.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kv {

namespace {

CNewProjectSheet* g_pNewProjectSheet = nullptr;

} // namespace

// ---- first page ----------------------------------------------------------

CNewProjectPage::CNewProjectPage(CaptureSetup& setup, QWidget* parent)
    : QWizardPage(parent)
    , m_setup(setup)
{
    setObjectName(QStringLiteral("CNewProjectPage"));
    setWindowTitle(TranslatedQ("Create new project"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        new QLabel(TranslatedQ("Please provide a name and location for your project below."), this), 0, 0, 1,
        3);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("projectName"));
    layout->addWidget(m_name, 1, 0, 1, 3);
    layout->addWidget(new QLabel(TranslatedQ("Project directory"), this), 2, 0, 1, 3);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("projectFolder"));
    m_folder->setEnabled(false);
    layout->addWidget(m_folder, 3, 0, 1, 2);
    m_browse = new QPushButton(TranslatedQ("&Browse..."), this);
    layout->addWidget(m_browse, 3, 2);
    auto* note
        = new QLabel(TranslatedQ("Kelvaro will capture your on-screen actions, and create a new\nanimation "
                                 "with the recording."),
            this);
    layout->addWidget(note, 4, 0, 1, 3);
    m_emptyRoad = new QRadioButton(TranslatedQ("Create an empty project"), this);
    m_emptyRoad->setObjectName(QStringLiteral("emptyProject"));
    m_recordRoad = new QRadioButton(TranslatedQ("Create a project by screen capture"), this);
    m_recordRoad->setObjectName(QStringLiteral("recordProject"));
    m_recordRoad->setChecked(true);
    m_emptyRoad->hide();
    m_recordRoad->hide();
    layout->setRowStretch(5, 1);
    connect(m_name, &QLineEdit::textChanged, this, &CNewProjectPage::UpdateFolder);
    connect(m_browse, &QPushButton::clicked, this, &CNewProjectPage::Browse);

    const std::string documents = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    m_root = ReadFileNameSetting(setting::default_project_dir, documents);
    UpdateFolder();
}

CNewProjectPage::~CNewProjectPage()
{
    if (m_shown)
        WriteFileNameSetting(setting::default_project_dir, m_root);
}

void CNewProjectPage::initializePage()
{
    // The profile learns the root only from a wizard the user sees: building
    // the page unshown (for the translation editor) leaves it alone.
    m_shown = true;
    WriteFileNameSetting(setting::default_dir, m_root);
}

void CNewProjectPage::UpdateFolder()
{
    m_folder->setText(
        QString::fromStdString(ShownName(ProjectFolderOf(m_root, m_name->text().toStdString()))));
}

void CNewProjectPage::Browse()
{
    std::string chosen;
    // The browser starts in the root folder, which is there: the project's
    // own folder is not made yet, and a browser asked to start in it would
    // start in the program's working folder instead.
    if (BrowseForFolder(chosen, TranslatedQ("Choose project root directory"), this, {}, m_root)
        && !chosen.empty()) {
        m_root = chosen;
        WriteFileNameSetting(setting::default_dir, m_root);
    }
    UpdateFolder();
}

bool CNewProjectPage::validatePage()
{
    const std::string name = m_name->text().toStdString();
    const std::string problem = ProjectNameProblem(name);
    if (!problem.empty()) {
        ShowMessageBox(this, problem, MB_OK);
        m_name->setFocus();
        return false;
    }
    const std::string folder = ProjectFolderOf(m_root, name);
    std::string why;
    switch (CheckProjectFolder(folder, &why)) {
    case FolderCheck::Free:
        break;
    case FolderCheck::Exists:
        if (ShowMessageBox(this, "This file name already exists. Do you want to overwrite it?", MB_YESNO)
            != IDYES) {
            m_name->setFocus();
            return false;
        }
        break;
    case FolderCheck::Failed:
        // The wizard stays here, so that another root can be chosen.
        ShowMessageBox(this, ShownName(folder) + "\n" + why, MB_OK);
        m_browse->setFocus();
        return false;
    }
    m_setup.projectName = name;
    m_setup.projectFolder = folder;
    return true;
}

// ---- empty project -------------------------------------------------------

CEmptyProjectPage::CEmptyProjectPage(CaptureSetup& setup, QWidget* parent)
    : QWizardPage(parent)
    , m_setup(setup)
{
    setObjectName(QStringLiteral("CEmptyProjectPage"));
    setWindowTitle(TranslatedQ("Create new project"));
    setTitle(TranslatedQ("Project finished"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(TranslatedQ("Click '&Finish' button to create this empty project.\n\nClick "
                                             "'&Back' botton to choose again."),
                          this),
        0, 0);
    layout->setRowStretch(1, 1);
    setFinalPage(true);
}

bool CEmptyProjectPage::validatePage()
{
    m_setup.armed = 1;
    // A mode chosen on the capture road before going back would otherwise
    // arm a recording of nothing for an empty project.
    m_setup.mode = kCaptureNone;
    return true;
}

// ---- the sheet -----------------------------------------------------------

CNewProjectSheet::CNewProjectSheet(CaptureHost& host, QWidget* parent)
    : QWizard(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("CNewProjectSheet"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setWindowTitle(TranslatedQ("New Kelvaro project"));
    setButtonText(QWizard::BackButton, TranslatedQ("< &Back"));
    setButtonText(QWizard::NextButton, TranslatedQ("&Next >"));
    setButtonText(QWizard::FinishButton, TranslatedQ("Finish"));
    setButtonText(QWizard::CancelButton, TranslatedQ("Cancel"));
    m_namePage = new CNewProjectPage(m_setup, this);
    m_capturePage = new CCapturePage(m_setup, m_host, this);
    m_finishPage = new CCaptureFinishPage(m_setup, m_host, this);
    // A Wayland desktop records through its portal: what it offers is asked
    // once, off the GUI thread, for both capture pages.
    if (desktopSession() == DesktopSessionType::Wayland) {
        auto* offer = new ScreenCastOfferQuery({}, this);
        m_capturePage->SetScreenCastOffer(offer);
        m_finishPage->SetScreenCastOffer(offer);
    }
    m_emptyPage = new CEmptyProjectPage(m_setup, this);
    setPage(kNamePage, m_namePage);
    setPage(kCapturePage, m_capturePage);
    setPage(kFinishPage, m_finishPage);
    setPage(kEmptyPage, m_emptyPage);
    m_finishPage->setFinalPage(true);
    // Each page names the wizard while it shows, also after Back: its own
    // window title, which it sets when it is made or set up.
    connect(this, &QWizard::currentIdChanged, this, [this] {
        if (QWizardPage* shown = currentPage())
            setWindowTitle(shown->windowTitle());
    });
    // Some desktops' themes (GNOME's) have Return press the button with the
    // keyboard focus: on a radio button, a check box or the selection tool
    // it would stop there and not go on as Next or Finish. The wizard takes
    // it first. A push button with the focus is the default one as in any
    // dialog, which Return presses.
    for (QWidget* page : { static_cast<QWidget*>(m_namePage), static_cast<QWidget*>(m_capturePage),
             static_cast<QWidget*>(m_finishPage), static_cast<QWidget*>(m_emptyPage) })
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
            if (!qobject_cast<QPushButton*>(button))
                button->installEventFilter(this);
    g_pNewProjectSheet = this;
}

bool CNewProjectSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWizard::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWizard::eventFilter(watched, event);
    if (currentPage() == m_capturePage)
        m_capturePage->ReturnPressed();
    else
        keyPressEvent(key); // the default button, as for any other widget
    return true;
}

CNewProjectSheet::~CNewProjectSheet()
{
    if (g_pNewProjectSheet == this)
        g_pNewProjectSheet = nullptr;
}

int CNewProjectSheet::NextPageOf(int current, bool emptyProject)
{
    switch (current) {
    case kNamePage:
        return emptyProject ? kEmptyPage : kCapturePage;
    case kCapturePage:
        return kFinishPage;
    default:
        return -1;
    }
}

int CNewProjectSheet::nextId() const
{
    return NextPageOf(currentId(), m_namePage->emptyProjectButton()->isChecked());
}

CNewProjectSheet* CNewProjectSheet::instance()
{
    return g_pNewProjectSheet;
}

void CNewProjectSheet::reject()
{
    m_host.showMainWindow(true);
    QWizard::reject();
}

} // namespace kv
