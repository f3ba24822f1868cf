/*
 * Offers the pointer styles with their pictures and changes the project only on accept; Cancel
 * leaves it as it was. The constructor loads the pictures into m_pictures, where the index is both
 * the style number and the row in the list. On accept the chosen picture moves from there into the
 * project through ApplyCursorStyle.
 */
#include "dialogs/widgets/mouse_sheet/mouse_prop_dlg.h"

#include "core/document/cursor_style.h"
#include "core/document/glimpser.h"
#include "dialogs/widgets/mouse_sheet/dib_picture.h"
#include "platform/app_services.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPixmap>
#include <QVBoxLayout>

namespace kv {

void ApplyCursorStyle(glimpser& project, int style, std::unique_ptr<Dib> picture)
{
    project.cursor_style = uint8_t(style);
    // Style 0 stores null even when a picture is passed; that picture is freed together with the
    // parameter.
    project.cursor_style_bitmap = style == 0 ? nullptr : std::move(picture);
}

CMousePropDlg::CMousePropDlg(glimpser& project, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
{
    setWindowTitle(TranslatedQ("Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(TranslatedQ("Mouse type"), this);
    auto* inGroup = new QVBoxLayout(group);
    m_styles = new QComboBox(group);
    m_styles->setObjectName("styles");
    m_styles->setIconSize(QSize(64, 64));
    for (int i = 0; i < kStyles; ++i) {
        m_pictures[size_t(i)] = load_cursor_style_bitmap(i);
        // A style whose picture did not load shows no picture.
        QIcon icon;
        if (m_pictures[size_t(i)])
            icon = QIcon(QPixmap::fromImage(QImageOfDib32(*m_pictures[size_t(i)])));
        m_styles->addItem(icon, QString::number(i));
    }
    // SelectStyle ignores a number outside 0 to 1. A project holding style 5, say, opens with row
    // 0, which became current when it was added.
    SelectStyle(project.cursor_style);
    inGroup->addWidget(m_styles);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMousePropDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMousePropDlg::reject);
    layout->addWidget(buttons);
}

int CMousePropDlg::selectedStyle() const
{
    return m_styles->currentIndex();
}

void CMousePropDlg::SelectStyle(int style)
{
    if (style >= 0 && style < kStyles)
        m_styles->setCurrentIndex(style);
}

const Dib* CMousePropDlg::stylePicture(int style) const
{
    return style >= 0 && style < kStyles ? m_pictures[size_t(style)].get() : nullptr;
}

void CMousePropDlg::accept()
{
    const int style = selectedStyle();
    // The move empties this style's slot, so stylePicture gives null for it from here on. A
    // pointer taken from it earlier now points into the project's picture, or for style 0 to a
    // freed one.
    if (style >= 0)
        ApplyCursorStyle(m_project, style, std::move(m_pictures[size_t(style)]));
    QDialog::accept();
}

} // namespace kv
