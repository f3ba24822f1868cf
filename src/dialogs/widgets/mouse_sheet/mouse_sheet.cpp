/*
 * Builds the tabbed sheet and its pages. A shared base class lays out the scheme row, the item
 * list and the bottom buttons, and the two pages derived from it pass their caption and whether
 * they have a Play button. Each page stores its translated caption as its window title, which the
 * sheet then reads as the text of the tab, so a page must set its title in its constructor.
 */
#include "dialogs/widgets/mouse_sheet/mouse_sheet.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "platform/app_services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// 227 x 194 dialog units at the usual 8-point dialog font.
constexpr QSize kPageSize(340, 315);

// Makes a button that page owns but does not place it; the caller adds it to a layout. The text is
// translated, while name is the fixed object name.
QPushButton* AddButton(QWidget* page, const char* text, const char* name)
{
    auto* button = new QPushButton(TranslatedQ(text), page);
    button->setObjectName(name);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter could then
    // press one of these instead of the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

MouseSchemeLayoutPage::MouseSchemeLayoutPage(const char* caption, bool withPlay, QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(TranslatedQ(caption));
    setMinimumSize(kPageSize);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(TranslatedQ("Scheme"), this), 0, 0, 1, 3);
    m_schemes = new QComboBox(this);
    m_schemes->setObjectName("schemes");
    grid->addWidget(m_schemes, 1, 0);
    grid->addWidget(AddButton(this, "&Save As...", "saveAs"), 1, 1);
    grid->addWidget(AddButton(this, "&Delete", "delete"), 1, 2);
    grid->addWidget(new QLabel(TranslatedQ("Customize:"), this), 2, 0, 1, 3);
    m_items = new QListWidget(this);
    m_items->setObjectName("items");
    m_items->setSortingEnabled(true);
    grid->addWidget(m_items, 3, 0, 1, 3);
    auto* foot = new QHBoxLayout;
    if (withPlay)
        foot->addWidget(AddButton(this, "&Play", "play"));
    // The stretch keeps "Browse..." at the right edge, with or without Play at the left.
    foot->addStretch(1);
    foot->addWidget(AddButton(this, "Browse...", "browse"));
    grid->addLayout(foot, 4, 0, 1, 3);
    // Spare width goes to the scheme list in column 0 and spare height to the item list in row 3,
    // so the buttons keep their size.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);
}

CMousePointerPage::CMousePointerPage(QWidget* parent)
    : MouseSchemeLayoutPage("Pointers", false, parent)
{
    setObjectName("CMousePointerPage");
}

CMouseAudioPage::CMouseAudioPage(QWidget* parent)
    : MouseSchemeLayoutPage("Audio", true, parent)
{
    setObjectName("CMouseAudioPage");
}

CMouseHotkeyPage::CMouseHotkeyPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("CMouseHotkeyPage");
    setWindowTitle(TranslatedQ("Hotkey"));
    setMinimumSize(kPageSize);
}

CMouseSheet::CMouseSheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("mouseTabs");
    // The casts give the braced list one element type, which the loop needs because the three
    // pointer types differ. The order fixes the page numbers: 0 Pointers, 1 Audio, 2 Hotkey.
    for (QWidget* page : { static_cast<QWidget*>(new CMousePointerPage(m_tabs)),
             static_cast<QWidget*>(new CMouseAudioPage(m_tabs)),
             static_cast<QWidget*>(new CMouseHotkeyPage(m_tabs)) })
        m_tabs->addTab(page, page->windowTitle());
    // A number outside the tabs, such as -1 or 3, leaves the first page showing.
    if (firstPage >= 0 && firstPage < m_tabs->count())
        m_tabs->setCurrentIndex(firstPage);
    layout->addWidget(m_tabs, 1);
    AddOkCancelButtons(*this, *layout);
}

} // namespace kv
