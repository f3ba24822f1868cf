/*
 * Edits the control bar style and the preload percentage of a project. The two travel differently:
 * a new style goes into the project as soon as the list changes, while the percentage waits in the
 * spin box until accept has checked it. The constructor notes the opening values, and reject
 * compares the project with them to see what must be put back.
 */
#include "dialogs/widgets/playbar/playbar_dlg.h"

#include "core/document/glimpser.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"
#include "views/control_bar_picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kStyleItemHeight = 39;
constexpr int kDefaultPercentage = 20;

} // namespace

CPlayBarDlg::CPlayBarDlg(glimpser& project, ViewHooks view, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_view(std::move(view))
{
    setWindowTitle(TranslatedQ("Control bar"));
    setObjectName(QStringLiteral("playBarDialog"));
    m_styles = new QComboBox(this);
    m_styles->setObjectName(QStringLiteral("style"));
    m_styles->setIconSize(QSize(240, 32));
    // Style 0 is the first item and the loop adds 1 to 3 in order, so list index and style number
    // are the same. styleChanged stores the index as the style and relies on this order.
    m_styles->addItem(TranslatedQ("Don't use control bar"), 0);
    const char* names[] = { "Control bar style 1", "Control bar style 2", "Control bar style 3" };
    for (int style = 1; style <= 3; ++style) {
        // The bar's own picture, cut to the list's width.
        const QImage& bar = ControlBarPicture(style);
        QPixmap picture(240, bar.height());
        picture.fill(Qt::transparent);
        if (!bar.isNull())
            picture = QPixmap::fromImage(bar.copy(0, 0, std::min(bar.width(), 240), bar.height()));
        // The item has no text, only the picture; the style's name is given as tooltip and
        // accessible text instead.
        m_styles->addItem(QIcon(picture), QString(), style);
        m_styles->setItemData(style, TranslatedQ(names[style - 1]), Qt::ToolTipRole);
        m_styles->setItemData(style, TranslatedQ(names[style - 1]), Qt::AccessibleTextRole);
    }
    for (int i = 0; i < m_styles->count(); ++i)
        m_styles->setItemData(i, QSize(0, kStyleItemHeight), Qt::SizeHintRole);

    m_loading = new QCheckBox(TranslatedQ("Add Loading screen at the beginning of your movie."), this);
    m_loading->setObjectName(QStringLiteral("loading"));
    m_question
        = new QLabel(TranslatedQ("How much percentage do you want the movie to load before it plays."), this);
    m_question->setWordWrap(true);
    m_percentage = new QSpinBox(this);
    m_percentage->setObjectName(QStringLiteral("percentage"));
    // Wider than the range so that OK can refuse what lies outside it.
    m_percentage->setRange(-999, 9999);
    m_percent = new QLabel(QStringLiteral("%"), this);

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(TranslatedQ("Style"), this));
    styleRow->addWidget(m_styles, 1);
    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(m_percentage);
    percentRow->addWidget(m_percent);
    percentRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(styleRow);
    layout->addWidget(m_loading);
    layout->addWidget(m_question);
    layout->addLayout(percentRow);
    AddOkCancelButtons(*this, *layout);

    // A stored style outside the list is brought into range for display: 7 selects item 3.
    // m_openingStyle keeps the 7, so Cancel finds nothing changed and leaves the project as it
    // was.
    m_style = std::clamp<int>(m_project.control_bar_style, 0, 3);
    m_openingStyle = m_project.control_bar_style;
    m_openingSecond = m_project.control_bar_preview;
    m_styles->setCurrentIndex(m_style);
    m_percentage->setValue(m_project.preload_percent);
    m_percentage->setEnabled(m_style != 0);
    // A stored percentage of 0 means no loading screen, so the check box opens clear.
    m_loading->setChecked(m_project.preload_percent != 0);
    loadingToggled();
    // Connected after the opening values are set, so that filling the controls neither writes to
    // the project nor calls the view. That is why loadingToggled is called by hand just above.
    connect(m_styles, &QComboBox::currentIndexChanged, this, &CPlayBarDlg::styleChanged);
    connect(m_loading, &QCheckBox::toggled, this, &CPlayBarDlg::loadingToggled);
}

int CPlayBarDlg::percentage() const
{
    return m_percentage->value();
}

void CPlayBarDlg::styleChanged(int index)
{
    // The combo box reports -1 when nothing is selected; that counts as style 0.
    m_style = std::max(index, 0);
    m_project.control_bar_style = uint8_t(m_style);
    // Scrolled before the redraw, so that the redraw finds the view at its left edge already. Each
    // hook is tested because calling an empty std::function throws.
    if (m_style != 0 && m_view.scrollLeft)
        m_view.scrollLeft();
    if (m_view.redraw)
        m_view.redraw();
    m_percentage->setEnabled(m_style != 0);
}

void CPlayBarDlg::loadingToggled()
{
    // Since 0 stands for no loading screen, the box is given 20 instead. A project with 0 thus
    // opens showing a disabled 20, and ticking the check box offers that 20.
    if (m_percentage->value() == 0)
        m_percentage->setValue(kDefaultPercentage);
    const bool on = m_loading->isChecked();
    m_percent->setEnabled(on);
    m_question->setEnabled(on);
    m_percentage->setEnabled(on);
}

void CPlayBarDlg::accept()
{
    // Setting 0 first means a number left in the disabled box, such as 500, cannot fail the range
    // check below.
    if (!m_loading->isChecked())
        m_percentage->setValue(0);
    const int value = m_percentage->value();
    if (value < 0 || value > 100) {
        ShowMessageBox(
            this, TranslatedQ("Enter an integer between %1 and %2.").arg(0).arg(100).toStdString(), 0);
        m_percentage->setFocus();
        return;
    }
    // Written again even if the list was not touched, so OK stores the clamped style: an opening 7
    // becomes 3.
    m_project.control_bar_style = uint8_t(m_style);
    m_project.preload_percent = value;
    QDialog::accept();
}

// Esc and the window's close button end here too, as QDialog turns both into reject. The view is
// redrawn only if a field really had to be put back.
void CPlayBarDlg::reject()
{
    bool changed = false;
    if (m_project.control_bar_style != m_openingStyle) {
        m_project.control_bar_style = uint8_t(m_openingStyle);
        changed = true;
    }
    if (m_project.control_bar_preview != m_openingSecond) {
        m_project.control_bar_preview = m_openingSecond;
        changed = true;
    }
    if (changed && m_view.redraw)
        m_view.redraw();
    QDialog::reject();
}

} // namespace kv
