/*
 * Collects a movie, a caption, a projector path and five options, and has ProjectorPackager build
 * the projector from them. Choosing a movie fills all three edits, which the user can still
 * change, so accept() checks their present text. The constructor reads the options from the
 * profile and accept() writes them back. Every refusal leaves the dialog open; OK closes it only
 * once a projector is built.
 */
#include "shell/widgets/swf2exe_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/message_box.h"
#include "export/widgets/export_file_name.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/shown_name.h"
#include "player/projector_block.h"
#include "shell/project/project_path.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// accept() passes kYesNo as the box's style and compares the answer with kIdYes; its other boxes
// pass 0 and ignore the answer.
constexpr unsigned kYesNo = 4;
constexpr int kIdYes = 6;

// The default for m_run. The program gets no arguments and runs detached, so it can outlive this
// process; true says only that it was started.
bool startDetached(const std::filesystem::path& exe)
{
    return QProcess::startDetached(QString::fromStdString(exe.string()), {});
}

} // namespace

QString ProjectorMovieFilter()
{
    return QString::fromStdString(
        QtFileFilter(Translated("Flash movie (*.swf)") + "|*.swf|" + Translated("All (*.*)") + "|*.*||"));
}

QString ProjectorFileFilter()
{
    // A program here has no extension of its own: every file is listed.
    return QString::fromStdString(QtFileFilter(Translated("Executable file (*.exe)") + "|*.*||"));
}

// An empty run is replaced here, so accept() can call m_run without testing it.
CSwf2exe::CSwf2exe(
    std::filesystem::path stub, QWidget* parent, std::function<bool(const std::filesystem::path&)> run)
    : QDialog(parent)
    , m_stub(std::move(stub))
    , m_run(run ? std::move(run) : startDetached)
{
    setObjectName(QStringLiteral("swf2exeDialog"));
    setWindowTitle(TranslatedQ("Convert SWF to EXE"));
    auto check = [this](const char* text, const char* name) {
        auto* c = new QCheckBox(TranslatedQ(text), this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    m_fullScreen = check("Play the movie on full screen", "fullScreen");
    m_showMenu = check("Show menu", "showMenu");
    m_play = check("Play movie automatically", "play");
    m_loop = check("Loop movie", "loop");
    m_actualSize = check("100%", "actualSize");
    m_swf = new QLineEdit(this);
    m_swf->setObjectName(QStringLiteral("swfFile"));
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_exe = new QLineEdit(this);
    m_exe->setObjectName(QStringLiteral("exeFile"));
    m_swf->setMinimumWidth(320);

    auto browseRow = [this](QLineEdit* edit, const char* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* b = new QPushButton(TranslatedQ("Browse..."), this);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return std::make_pair(row, b);
    };
    auto* input = new QGroupBox(TranslatedQ("Input"), this);
    auto* inputForm = new QFormLayout(input);
    auto [swfRow, swfBrowse] = browseRow(m_swf, "browseSwf");
    inputForm->addRow(TranslatedQ("SWF file:"), swfRow);
    inputForm->addRow(TranslatedQ("Caption:"), m_caption);
    auto* output = new QGroupBox(TranslatedQ("Output"), this);
    auto* outputForm = new QFormLayout(output);
    auto [exeRow, exeBrowse] = browseRow(m_exe, "browseExe");
    outputForm->addRow(TranslatedQ("EXE file:"), exeRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    for (QCheckBox* c : { m_fullScreen, m_showMenu, m_play, m_loop, m_actualSize })
        layout->addWidget(c);
    layout->addWidget(output);
    AddOkCancelButtons(*this, *layout);

    connect(swfBrowse, &QPushButton::clicked, this, [this] {
        // Cancelling the chooser gives an empty string, which must not wipe the edits.
        const QString chosen
            = QFileDialog::getOpenFileName(this, QString(), m_swf->text(), ProjectorMovieFilter());
        if (!chosen.isEmpty())
            ChooseSwf(chosen);
    });
    connect(exeBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseExportSaveFile(this, m_exe->text(), ProjectorFileFilter());
        if (!chosen.isEmpty())
            m_exe->setText(chosen);
    });

    // Changes to the boxes stay in the dialog until accept() saves them, so Cancel leaves the
    // profile's options as they were.
    const ProjectorOptions o = LoadProjectorOptions(profile());
    m_fullScreen->setChecked(o.fullScreen);
    m_showMenu->setChecked(o.showMenu);
    m_play->setChecked(o.play);
    m_loop->setChecked(o.loop);
    m_actualSize->setChecked(o.actualSize);
}

// Takes a single bit, not a sum: 4 gives m_play, while 5 or 0 gives null.
QCheckBox* CSwf2exe::option(int bit) const
{
    switch (bit) {
    case 1:
        return m_fullScreen;
    case 2:
        return m_showMenu;
    case 4:
        return m_play;
    case 8:
        return m_loop;
    case 16:
        return m_actualSize;
    default:
        return nullptr;
    }
}

// The values are matched to the members by position and all are bool, so a changed order would
// compile and silently swap options.
ProjectorOptions CSwf2exe::options() const
{
    return { m_fullScreen->isChecked(), m_showMenu->isChecked(), m_play->isChecked(), m_loop->isChecked(),
        m_actualSize->isChecked() };
}

// Replaces all three edits, so a projector path or caption typed earlier is lost.
void CSwf2exe::ChooseSwf(const QString& swf)
{
    const std::filesystem::path path = swf.toStdString();
    m_swf->setText(swf);
    m_exe->setText(QString::fromStdString(ProposedProjectorPath(path).string()));
    m_caption->setText(QString::fromStdString(ProposedProjectorCaption(path)));
}

// Each refusal returns before QDialog::accept(), with the focus on the edit to correct where one
// is at fault. The checks that need no answer come before the question about the file name, and
// nothing is saved or built until all have passed.
void CSwf2exe::accept()
{
    if (m_swf->text().isEmpty()) {
        m_swf->setFocus();
        return;
    }
    if (m_exe->text().isEmpty()) {
        m_exe->setFocus();
        return;
    }
    const std::string caption = m_caption->text().toStdString();
    // An empty string means the caption is accepted; otherwise it is the reason to show.
    if (std::string e = ProjectorPackager::CheckCaption(caption); !e.empty()) {
        ShowMessageBox(this, e, 0);
        m_caption->setFocus();
        return;
    }
    const ProjectorRequest request { m_stub, m_swf->text().toStdString(), m_exe->text().toStdString(),
        caption, options().flags() };
    // The movie itself is refused before any question about replacing it.
    if (std::string e = ProjectorPackager::CheckOutput(request.swf, request.exe); !e.empty()) {
        ShowMessageBox(this, e, 0);
        m_exe->setFocus();
        return;
    }
    // A typed or proposed name is asked about as the save chooser would.
    if (!ConfirmExportFileName(request.exe)) {
        m_exe->setFocus();
        return;
    }
    // Saved before the build, so the choices are kept even when it fails.
    SaveProjectorOptions(profile(), options());
    if (FileResult r = ProjectorPackager::Build(request); !r) {
        ShowMessageBox(this, r.error, 0);
        return;
    }
    // The order around && matters: the projector is started only after a Yes, and the message
    // below appears only when that start fails. The dialog closes in each of these cases, since
    // the projector has been built.
    if (ShowMessageBox(this, "Run this executable file? (Yes/No)", kYesNo) == kIdYes && !m_run(request.exe))
        ShowMessageBox(
            this, "The projector " + ShownName(request.exe.string()) + " could not be started.", 0);
    QDialog::accept();
}

} // namespace kv
