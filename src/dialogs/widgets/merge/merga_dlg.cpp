/*
 * Builds the merge dialog and keeps the user's choices in plain members that the caller reads
 * after OK. Clicks on the radio buttons and on the grid write the position and the alignment,
 * while a path arrives through Browse or a direct call to choosePath, which stores it and shows
 * it. accept looks at the stored path to decide whether the dialog may close.
 */
#include "dialogs/widgets/merge/merga_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "platform/app_services.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

CMergaDlg::CMergaDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CMergaDlg"));
    setWindowTitle(TranslatedQ("Merge movie"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* where = new QGroupBox(TranslatedQ("Where to insert the movie"), this);
    auto* whereLayout = new QVBoxLayout(where);
    m_beginning = new QRadioButton(TranslatedQ("At the beginning"), where);
    m_beginning->setObjectName(QStringLiteral("atBeginning"));
    m_end = new QRadioButton(TranslatedQ("At the end"), where);
    m_end->setObjectName(QStringLiteral("atEnd"));
    // setChecked does not emit clicked, so the handlers below do not run for it. The button
    // checked here has to agree with the initial m_position of 1, as cell 0 further down has to
    // agree with m_alignment.
    m_end->setChecked(true);
    whereLayout->addWidget(m_beginning);
    whereLayout->addWidget(m_end);
    connect(m_beginning, &QRadioButton::clicked, this, [this] { m_position = 0; });
    connect(m_end, &QRadioButton::clicked, this, [this] { m_position = 1; });
    top->addWidget(where, 1);

    auto* align = new QVBoxLayout;
    align->addWidget(new QLabel(TranslatedQ("Aligning style"), this));
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    auto* cells = new QButtonGroup(this);
    // The button id is the alignment itself: cell 5 goes to row 5 / 3 = 1 and column 5 % 3 = 2,
    // the right end of the middle row. A QButtonGroup is exclusive by default, so checking one
    // cell unchecks the previous one.
    for (int i = 0; i < 9; ++i) {
        auto* cell = new QToolButton(this);
        cell->setObjectName(QStringLiteral("align%1").arg(i));
        cell->setCheckable(true);
        cell->setFixedSize(24, 24);
        cells->addButton(cell, i);
        grid->addWidget(cell, i / 3, i % 3);
        m_cells[size_t(i)] = cell;
    }
    m_cells[0]->setChecked(true);
    connect(cells, &QButtonGroup::idClicked, this, [this](int id) { m_alignment = id; });
    align->addLayout(grid);
    align->addStretch(1);
    top->addLayout(align);
    layout->addLayout(top);

    layout->addWidget(new QLabel(TranslatedQ("Choosing a movie you want to insert"), this));
    auto* fileRow = new QHBoxLayout;
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("path"));
    // For display only; the path is read from m_path, not from this field.
    m_pathEdit->setEnabled(false);
    m_pathEdit->setMinimumWidth(300);
    m_browse = new QPushButton(TranslatedQ("&Browse..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    connect(m_browse, &QPushButton::clicked, this, &CMergaDlg::Browse);
    fileRow->addWidget(m_pathEdit, 1);
    fileRow->addWidget(m_browse);
    layout->addLayout(fileRow);
    AddOkCancelButtons(*this, *layout);
}

void CMergaDlg::choosePath(const std::string& path)
{
    m_path = path;
    m_pathEdit->setText(QString::fromStdString(path));
}

void CMergaDlg::Browse()
{
    const QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
        TranslatedQ("Kelvaro files (*.kvr)") + QStringLiteral(";;") + TranslatedQ("All Files (*)"));
    // A cancelled file dialog returns an empty string, and an earlier choice then stays in place.
    if (!chosen.isEmpty())
        choosePath(chosen.toStdString());
}

void CMergaDlg::accept()
{
    if (!m_path.empty())
        QDialog::accept();
}

} // namespace kv
