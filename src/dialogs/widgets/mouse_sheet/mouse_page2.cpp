/*
 * Lays out the page once, in three columns: check boxes and texts, picture frame, list. No signal
 * is connected, so the controls keep only their own widget state.
 */
#include "dialogs/widgets/mouse_sheet/mouse_page2.h"

#include "platform/app_services.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace kv {

CMousePage2::CMousePage2(glimpser* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName("CMousePage2");
    setWindowTitle(TranslatedQ("Dialog"));
    // 389 x 207 dialog units at the usual 8-point dialog font.
    setMinimumSize(584, 336);
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    // The index goes into the object name, giving check0, check1 and check2, which tells the boxes
    // apart although their captions are equal.
    for (int i = 0; i < 3; ++i) {
        m_checks[i] = new QCheckBox(TranslatedQ("?????????"), this);
        m_checks[i]->setObjectName(QStringLiteral("check%1").arg(i));
        left->addWidget(m_checks[i]);
    }
    for (const char* text : { "??????", "????", "???????,??????????????????????" }) {
        auto* label = new QLabel(TranslatedQ(text), this);
        label->setWordWrap(true);
        left->addWidget(label);
    }
    left->addStretch(1);
    grid->addLayout(left, 0, 0);

    m_picture = new QLabel(this);
    m_picture->setObjectName("picture");
    // A label does not fill its background by default; without this the black Window colour set
    // below would not be painted.
    m_picture->setAutoFillBackground(true);
    QPalette black = m_picture->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_picture->setPalette(black);
    m_picture->setMinimumSize(160, 160);
    grid->addWidget(m_picture, 0, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName("list");
    m_list->setSortingEnabled(true);
    grid->addWidget(m_list, 0, 2);
    // The list's column takes the spare width when the page grows.
    grid->setColumnStretch(2, 1);
}

} // namespace kv
