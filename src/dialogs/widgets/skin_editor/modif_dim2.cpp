/*
 * Lets the user adjust a skin's rectangles and arrow variants by clicks in its picture or by typed
 * text. A list row leads through noteSkins() to a DimBg, which SelectSkin gives to both the picker
 * and the preview, so these two stay on the same skin. The pick buttons put the picker into a
 * state that waits for clicks, the preview passes clicks on to it, and the fields are refilled
 * from it. Modif goes the other way, from the fields to the picker. Save writes a copy, loads the
 * user's folder again and selects the skin by its file name.
 */
#include "dialogs/widgets/skin_editor/modif_dim2.h"

#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/skin_editor/skin_preview.h"
#include "objects/skins/dim_manager.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

CModifDim2::CModifDim2(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(TranslatedQ("Modified dim background dialog"));
    m_list = new QListWidget(this);
    m_list->setMinimumWidth(140);

    auto* fields = new QFormLayout;
    auto edit = [&](const QString& label, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(readOnly);
        // The label doubles as the object name by which field() finds the edit, so it has to stay
        // the same in every language.
        e->setObjectName(label);
        fields->addRow(label, e);
        return e;
    };
    m_name = edit("Name", true);
    m_image = edit("TgaFileName", true);
    m_textOff = edit("Text off", false);
    m_bg0 = edit("bg0", false);
    m_bg1 = edit("bg1", false);
    m_arrow = edit("arrow", false);
    m_arrowPlace = edit("arrowPlace", false);
    m_arrowMode = edit("arrowMode", false);
    m_arrowPos = edit("arrowPos", false);

    auto* picks = new QGridLayout;
    auto button = [&](const QString& text, int row, int column, auto action) {
        auto* b = new QPushButton(text, this);
        // Otherwise Enter in one of the text fields could press a button of the dialog.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        picks->addWidget(b, row, column);
        // The frame numbers and arrow variants are names of the skin file.
        KeepUntranslated(b);
        return b;
    };
    button("0", 0, 0, [this] { PickFrame(0); });
    button("1", 0, 1, [this] { PickFrame(1); });
    const char* names[4] = { "b", "t", "l", "r" };
    // Sides follow the order of names, two to a grid row below the frame buttons, with two
    // variants each. "l1" is side 2, variant 1, and lands in row 1 + 2 / 2 = 2, column 0 * 2 + 1 =
    // 1; "t0" is side 1, variant 0, and lands in row 1, column 2.
    for (int side = 0; side < 4; ++side)
        for (int v = 0; v < 2; ++v)
            button(QString("%1%2").arg(names[side]).arg(v), 1 + side / 2, (side % 2) * 2 + v,
                [this, side, v] { PickArrow(side, v); });
    auto* actions = new QHBoxLayout;
    for (auto [text, action] : std::initializer_list<std::pair<QString, std::function<void()>>> {
             { TranslatedQ("&Modif"), [this] { Modif(); } }, { TranslatedQ("&Reload"), [this] { Reload(); } },
             { TranslatedQ("&Save"), [this] { Save(); } }, { TranslatedQ("&Add new"), [] {} } }) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        actions->addWidget(b);
    }

    m_preview = new SkinPreview(this);
    m_preview->SetClickHandler([this](Point p) { ClickAt(p); });
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_preview);
    // The preview grows with the scroll area, but not below the minimum size that SetSkin gives
    // it; when the area is smaller than that, scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(300, 220);

    auto* side = new QVBoxLayout;
    side->addLayout(fields);
    side->addLayout(picks);
    side->addLayout(actions);
    side->addStretch(1);
    auto* all = new QHBoxLayout(this);
    all->addWidget(m_list);
    all->addLayout(side);
    all->addWidget(scroll, 1);

    LoadNoteSkins();
    FillList({});
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { SelectSkin(row); });
}

// Finds an edit by the label given to it in the constructor; null when no edit has that name.
QLineEdit* CModifDim2::field(const char* label) const
{
    return findChild<QLineEdit*>(QString::fromUtf8(label));
}

// Signals are blocked because clearing and refilling the list would otherwise call SelectSkin for
// passing rows. The wanted row is therefore selected by a direct call at the end. When no file
// name matches, the current skin and the fields stay as they are; when several match, the last one
// wins.
void CModifDim2::FillList(const std::string& select)
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    int row = -1;
    const std::vector<DimBg*> skins = noteSkins().VisibleSkins();
    for (size_t i = 0; i < skins.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(ShownName(skins[i]->name)), m_list);
        // SelectSkin looks the skin up by this file name, as the visible text has gone through
        // ShownName and need not equal any key.
        item->setData(Qt::UserRole, QString::fromStdString(skins[i]->fileName));
        item->setToolTip(QString::fromStdString(ShownName((skins[i]->folder / skins[i]->fileName).string())));
        if (skins[i]->fileName == select)
            row = int(i);
    }
    if (row >= 0) {
        m_list->setCurrentRow(row);
        SelectSkin(row);
    }
}

void CModifDim2::SelectSkin(int row)
{
    // item() gives null for a row outside the list, including the -1 that Qt reports when no row
    // is current. In that case, or when the skin is not found, the previous skin stays selected.
    QListWidgetItem* item = m_list->item(row);
    DimBg* skin = item ? noteSkins().Find(item->data(Qt::UserRole).toString().toStdString()) : nullptr;
    if (!skin)
        return;
    m_picker.SetSkin(skin);
    m_name->setText(QString::fromStdString(ShownName(skin->name)));
    m_image->setText(QString::fromStdString(ShownName(skin->imgName)));
    m_preview->SetSkin(skin);
    m_preview->SetCrossCursor(false);
    m_arrowMode->clear();
    m_arrowPos->clear();
    ShowFrameFields();
}

void CModifDim2::ShowFrameFields()
{
    if (const DimBg* s = m_picker.skin()) {
        m_bg0->setText(QString::fromStdString(RectText(s->bg0)));
        m_bg1->setText(QString::fromStdString(RectText(s->bg1)));
        m_textOff->setText(QString::fromStdString(RectText(s->textOff)));
    }
}

void CModifDim2::ShowArrowFields()
{
    // Without a chosen side there is no arrow to describe, so the fields keep their text. ClickAt
    // relies on this, as it calls this method after frame clicks too.
    if (!m_picker.currentSide())
        return;
    m_arrow->setText(QString::fromStdString(m_picker.ArrowRectText()));
    m_arrowPlace->setText(QString::fromStdString(m_picker.ArrowPlaceText()));
    m_arrowMode->setText(QString::fromStdString(m_picker.ArrowModeText()));
    m_arrowPos->setText(QString::fromStdString(m_picker.ArrowFlagText()));
}

void CModifDim2::PickFrame(int which)
{
    m_picker.PickFrame(which);
    ShowFrameFields();
    // The cross cursor tells the user that the picker is waiting for a click; it is shown as long
    // as the state is above 0.
    m_preview->SetCrossCursor(m_picker.state() > 0);
}

void CModifDim2::PickArrow(int editorSide, int variant)
{
    m_picker.PickArrow(editorSide, variant);
    ShowArrowFields();
    m_preview->SetCrossCursor(m_picker.state() > 0);
}

// Gives the click to the picker and refreshes the picture and the fields only when the picker
// reports a result. The cursor is set in both cases, so it follows the picker's state even after a
// click that gave no result.
void CModifDim2::ClickAt(Point p)
{
    if (m_picker.Click(p)) {
        m_preview->update();
        ShowArrowFields();
        ShowFrameFields();
    }
    m_preview->SetCrossCursor(m_picker.state() > 0);
}

void CModifDim2::Modif()
{
    auto text = [](QLineEdit* e) { return e->text().toStdString(); };
    // The seven arguments are all strings, so a swapped pair would still compile. The order is
    // arrow, place, mode, flag, then bg0, bg1 and the text offset.
    m_picker.ApplyFields(text(m_arrow), text(m_arrowPlace), text(m_arrowMode), text(m_arrowPos), text(m_bg0),
        text(m_bg1), text(m_textOff));
    m_preview->update();
}

void CModifDim2::Reload()
{
    if (DimBg* s = m_picker.skin()) {
        s->Reload();
        // The preview holds its own converted image, so the reloaded picture only appears once
        // SetSkin converts it again.
        m_preview->SetSkin(s);
    }
}

bool CModifDim2::Save()
{
    DimBg* s = m_picker.skin();
    // With no current skin this returns false without a message; the message box is for a failed
    // write.
    if (!s)
        return false;
    const FileResult r = s->SaveCopyTo(UserSkinFolder());
    if (!r) {
        ShowMessageBox(
            this, TranslatedQ("The skin could not be saved.").toStdString() + "\n" + r.error, 0x10);
        return false;
    }
    // The saved copy now stands for the skin; the list shows it.
    const std::string name = s->fileName;
    // The name was copied out of the skin before this call, so the selection below does not depend
    // on what loading does to the old object.
    noteSkins().LoadFolder(UserSkinFolder());
    // Selecting by name also renews the skin pointers in the picker and the preview with whatever
    // Find now returns.
    FillList(name);
    return true;
}

void RunSkinEditor(QWidget* parent)
{
    CModifDim2 dialog(parent);
    dialog.exec();
}

} // namespace kv
