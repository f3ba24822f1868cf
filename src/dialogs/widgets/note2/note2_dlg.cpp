/*
 * Edits a colourful note's skin, arrow and rich text. The constructor turns the incoming RTF into
 * the editor's document, and Values() turns the document back into RTF. Between the two, the bar
 * and the editor drive each other: a pick in the bar goes through ApplyFormat() or SetAlignment()
 * into the text, and a cursor move goes through ShowSelectionFormat() into the bar. The m_showing
 * flag keeps the second path from setting off the first. The skin name is kept in m_values as rows
 * are chosen, while the text and the arrow box are read only when Values() is called.
 */
#include "dialogs/widgets/note2/note2_dlg.h"

#include "core/rtf/rtf_reader.h"
#include "core/rtf/rtf_text_document.h"
#include "core/rtf/rtf_writer.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/shapes/colour_button.h"
#include "dialogs/widgets/text/text_widget_helpers.h"
#include "objects/skins/dim_manager.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/shown_name.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

constexpr int kItemWidth = 164, kItemHeight = 98;

// The editor: rich text pasted or dropped keeps only what a note stores.
class NoteTextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // Rich text makes a round trip through the note's RTF model: the HTML is parsed into one
    // document, reduced to RTF content, and a second document is built from that. Formatting the
    // model does not carry is lost on the way, so the editor shows what can be saved. Content
    // without HTML takes the normal Qt path.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source->hasHtml()) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        QTextDocument pasted;
        pasted.setHtml(source->html());
        QTextDocument reduced;
        FillTextDocument(reduced, RtfFromTextDocument(pasted), RtfSizeUnit::Points);
        textCursor().insertFragment(QTextDocumentFragment(&reduced));
    }
};

// A skin as the list shows it: a note picture of the item's size with the
// arrow on its first side, in the skin's own colours.
QPixmap skinPicture(DimBg& skin)
{
    // The loop ends at 4 when no side has an arrow, and 4 % 4 turns that into side 0, so a skin
    // without arrows is still drawn with a valid side.
    int side = 0;
    while (side < 4 && !skin.HasArrow(side))
        ++side;
    side %= 4;
    const Rect box = skin.GetTextArea({ 0, 0, kItemWidth - 8, kItemHeight - 8 }, side, 0);
    // The tints are set on the caller's skin object itself, which is why the parameter is not
    // const.
    skin.darkTint = 0;
    skin.lightTint = 0xFFFFFF;
    std::unique_ptr<Dib> dib = skin.RenderImage(box, side, 0, 0);
    if (!dib)
        return {};
    // Rows are copied one at a time because the two images may pad their lines differently. Each
    // pixel is taken as four bytes, which must match the 32-bit format chosen here.
    QImage image(dib->width(), dib->height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < dib->height(); ++y)
        std::memcpy(image.scanLine(y), dib->scanLine(y), size_t(dib->width()) * 4);
    return QPixmap::fromImage(image);
}

QToolButton* toggle(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

} // namespace

// Relies on kSizes being in ascending order. For example, 13 points gives index 5 (14 points), 5
// points gives index 0 (8 points), and 80 points gives -1.
int CNote2Dlg::SizeIndexFor(double points)
{
    for (int i = 0; i < 16; ++i)
        if (kSizes[i] >= points)
            return i;
    return -1;
}

CNote2Dlg::CNote2Dlg(QWidget* parent, const ColourfulNoteDialogValues& values)
    : QDialog(parent)
    , m_values(values)
{
    setWindowTitle(TranslatedQ("Colorful Note Properties"));
    setSizeGripEnabled(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(TranslatedQ("Style:"), this));
    m_skins = new QListWidget(this);
    m_skins->setIconSize(QSize(kItemWidth, kItemHeight));
    m_skins->setMinimumWidth(kItemWidth + 30);
    m_skins->setSpacing(2);
    left->addWidget(m_skins, 1);
    m_showArrow = new QCheckBox(TranslatedQ("Show arrow"), this);
    m_showArrow->setChecked(values.showArrow);
    left->addWidget(m_showArrow);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(TranslatedQ("Font"), this));
    m_faces = new QFontComboBox(this);
    bar->addWidget(m_faces, 1);
    bar->addWidget(new QLabel(TranslatedQ("Size"), this));
    m_sizes = new QComboBox(this);
    for (int s : kSizes)
        m_sizes->addItem(QString::number(s));
    bar->addWidget(m_sizes);
    const char* alignText[3] = { "L", "M", "R" };
    for (int i = 0; i < 3; ++i) {
        m_align[i] = toggle(alignText[i], this);
        m_align[i]->setIcon(alignPicture(i));
        // Auto-exclusive buttons with the same parent form one group, so checking one alignment
        // releases the others. Bold, italic and underline share the parent but not this setting
        // and stay independent.
        m_align[i]->setAutoExclusive(true);
        bar->addWidget(m_align[i]);
        connect(m_align[i], &QToolButton::clicked, this, [this, i] { SetAlignment(i); });
    }
    m_align[0]->setChecked(true);
    m_colour = new ColourButton(TranslatedQ("Color"), this);
    m_colour->setObjectName(QStringLiteral("textColour"));
    bar->addWidget(m_colour);
    m_bold = toggle("B", this);
    m_italic = toggle("I", this);
    m_underline = toggle("U", this);
    QFont f = m_bold->font();
    f.setBold(true);
    m_bold->setFont(f);
    f = m_italic->font();
    f.setItalic(true);
    m_italic->setFont(f);
    f = m_underline->font();
    f.setUnderline(true);
    m_underline->setFont(f);
    for (QToolButton* b : { m_bold, m_italic, m_underline }) {
        bar->addWidget(b);
        // clicked is sent for the user's click but not for setChecked(), so ShowSelectionFormat()
        // can set these buttons without changing the text.
        connect(b, &QToolButton::clicked, this, [this] { ApplyFormat(); });
    }

    m_editor = new NoteTextEdit(this);
    m_editor->setAcceptRichText(true);
    m_editor->setMinimumSize(420, 160);
    auto* right = new QVBoxLayout;
    right->addLayout(bar);
    right->addWidget(m_editor, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    columns->addWidget(line);
    columns->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    AddOkCancelButtons(*this, *all);

    Profile& p = profile();
    const RtfDocument text = ReadRtf(values.rtf).document;
    if (!values.rtf.empty())
        FillTextDocument(*m_editor->document(), text, RtfSizeUnit::Points);
    // Unlike clicked, currentIndexChanged is also sent when code sets the index, so m_showing must
    // be tested. Without it, moving the cursor would reformat the text and count as a face the
    // user picked.
    connect(m_faces, &QFontComboBox::currentIndexChanged, this, [this](int i) {
        if (m_showing)
            return;
        m_chosenFace = i;
        ApplyFormat();
    });
    connect(m_sizes, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_showing)
            return;
        m_chosenSize = i;
        ApplyFormat();
    });
    connect(m_colour, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(qColourOf(m_textColour), this, TranslatedQ("Color"));
        // A cancelled colour dialog returns an invalid colour, which leaves the text and the
        // button as they were.
        if (c.isValid()) {
            m_textColour = bgrOf(c);
            m_colour->setColour(m_textColour);
            ApplyFormat();
        }
    });
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] { ShowSelectionFormat(); });

    // The skins must be loaded before FillSkinList() asks noteSkins() for them. The row signal is
    // connected only after that, so FillSkinList() calls TakeSkin() itself for the starting row.
    LoadNoteSkins();
    FillSkinList();
    connect(m_skins, &QListWidget::currentRowChanged, this, [this](int row) { TakeSkin(row); });

    const int w = p.GetProfileInt(kProfileConfig, "dim2_dlg_width", 0);
    const int h = p.GetProfileInt(kProfileConfig, "dim2_dlg_height", 0);
    // Both stored sizes must be positive; otherwise the layout decides the first size.
    if (w > 0 && h > 0)
        resize(w, h);
    m_editor->moveCursor(QTextCursor::Start);
    m_editor->setFocus();
    // An existing note keeps its own formatting, so the bar is set from the text and the defaults
    // for new notes below are skipped. The call is explicit because moveCursor() sends no signal
    // when the cursor is already at the start.
    if (!values.rtf.empty()) {
        ShowSelectionFormat();
        return;
    }
    // A new note starts in the face and size picked last (Tahoma, 8 points).
    int face = p.GetProfileInt(kProfileConfig, "dim2_font", -1);
    // The stored face is a position in the font list, so it is checked against the fonts present
    // now.
    if (face < 0 || face >= m_faces->count()) {
        // Tahoma, or on systems without it the sans face closest to it.
        face = m_faces->findText("Tahoma");
        face = face >= 0 ? face : m_faces->findText("DejaVu Sans");
        face = face < 0 ? 0 : face;
    }
    // The flag keeps these defaults from counting as picks: m_chosenFace and m_chosenSize stay -1,
    // and accept() then leaves the profile's entries alone. It also replaces two ApplyFormat()
    // calls with the single one below.
    m_showing = true;
    m_faces->setCurrentIndex(face);
    m_sizes->setCurrentIndex(std::clamp(p.GetProfileInt(kProfileConfig, "dim2_size", 0), 0, 15));
    m_showing = false;
    ApplyFormat();
}

void CNote2Dlg::FillSkinList()
{
    const std::vector<DimBg*> skins = noteSkins().VisibleSkins();
    int chosen = -1;
    for (size_t i = 0; i < skins.size(); ++i) {
        auto* item = new QListWidgetItem(
            QIcon(skinPicture(*skins[i])), QString::fromStdString(ShownName(skins[i]->name)));
        // The visible text is only a display name; the file name stored here is the key that
        // TakeSkin() reads back and looks up.
        item->setData(Qt::UserRole, QString::fromStdString(skins[i]->fileName));
        item->setSizeHint(QSize(kItemWidth + 8, kItemHeight + 20));
        m_skins->addItem(item);
        if (chosen < 0 && skins[i]->fileName == m_values.skinName)
            chosen = int(i);
    }
    // The note's own skin comes first, then the list position remembered from the last OK. If that
    // position is outside the list, no row is chosen here and m_values keeps the skin name it was
    // given.
    if (chosen < 0)
        chosen = profile().GetProfileInt(kProfileConfig, "dim2_list", 0);
    if (chosen >= 0 && chosen < m_skins->count()) {
        m_skins->setCurrentRow(chosen);
        TakeSkin(chosen);
    }
}

void CNote2Dlg::TakeSkin(int row)
{
    QListWidgetItem* item = m_skins->item(row);
    // Row -1, meaning no current row, has no item; the last skin name then stays.
    if (!item)
        return;
    m_values.skinName = item->data(Qt::UserRole).toString().toStdString();
    const DimBg* skin = noteSkins().Find(m_values.skinName);
    // Hiding the box does not change its check mark, so Values() still returns the setting for a
    // skin without arrows, and it is there again when a skin with arrows is chosen.
    m_showArrow->setVisible(skin && skin->HasAnyArrow());
}

// The whole bar is applied at once, not just the control that was clicked, so a selection with
// mixed formats takes one face, size, style and colour. Merging leaves properties not set here,
// such as strike-out, as they are. With nothing selected, the format applies to what is typed
// next.
void CNote2Dlg::ApplyFormat()
{
    QTextCharFormat c;
    // A list without a current entry has index -1; the face or size is then left out of the merge,
    // which also keeps -1 from indexing kSizes.
    if (m_faces->currentIndex() >= 0)
        c.setFontFamilies(QStringList { m_faces->currentFont().family() });
    if (m_sizes->currentIndex() >= 0)
        c.setFontPointSize(kSizes[m_sizes->currentIndex()]);
    c.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    c.setFontItalic(m_italic->isChecked());
    c.setFontUnderline(m_underline->isChecked());
    c.setForeground(qColourOf(m_textColour));
    if (m_textColour != 0)
        c.setProperty(QTextFormat::UserProperty, true);
    m_editor->mergeCurrentCharFormat(c);
    // The click moved attention to the bar; focus goes back so that typing continues in the text.
    m_editor->setFocus();
}

void CNote2Dlg::ShowSelectionFormat()
{
    m_showing = true;
    const QTextCharFormat c = m_editor->currentCharFormat();
    const QStringList families = c.fontFamilies().toStringList();
    // A format need not name a face or a size; the format's resolved font then supplies them, here
    // and for the points below.
    const QString face = families.isEmpty() ? c.font().family() : families.front();
    const int faceIndex = m_faces->findText(face, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A face missing from the list, or a size above 72 points, leaves that list on its previous
    // entry.
    if (faceIndex >= 0)
        m_faces->setCurrentIndex(faceIndex);
    const double points = c.fontPointSize() > 0 ? c.fontPointSize() : c.font().pointSizeF();
    if (const int sizeIndex = SizeIndexFor(points); sizeIndex >= 0)
        m_sizes->setCurrentIndex(sizeIndex);
    m_bold->setChecked(c.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(c.fontItalic());
    m_underline->setChecked(c.fontUnderline());
    m_textColour = bgrOf(c.foreground().color());
    m_colour->setColour(m_textColour);
    const Qt::Alignment a = m_editor->alignment();
    // Centre is tested first, then right; whatever has neither flag, justified text included,
    // shows as left.
    m_align[a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0]->setChecked(true);
    m_showing = false;
}

void CNote2Dlg::SetAlignment(int align)
{
    m_align[std::clamp(align, 0, 2)]->setChecked(true);
    // Alignment belongs to the paragraph, not to the characters, so it is set here and not in
    // ApplyFormat().
    m_editor->setAlignment(align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
}

ColourfulNoteDialogValues CNote2Dlg::Values() const
{
    // Starting from m_values carries over the skin name kept by TakeSkin() and any field this
    // dialog has no control for.
    ColourfulNoteDialogValues v = m_values;
    const std::string rtf = WriteRtf(RtfFromTextDocument(*m_editor->document()));
    v.rtf.assign(rtf.begin(), rtf.end());
    v.showArrow = m_showArrow->isChecked();
    return v;
}

// Called on both OK and Cancel, so the window size is remembered even when the edits are dropped.
void CNote2Dlg::SaveWindowSize()
{
    profile().WriteProfileInt(kProfileConfig, "dim2_dlg_height", height());
    profile().WriteProfileInt(kProfileConfig, "dim2_dlg_width", width());
}

void CNote2Dlg::accept()
{
    m_values = Values();
    Profile& p = profile();
    // Without a current row, currentRow() is -1 and 0 is stored, the first entry.
    p.WriteProfileInt(kProfileConfig, "dim2_list", std::max(m_skins->currentRow(), 0));
    SaveWindowSize();
    // -1 means the user picked nothing in this dialog, so merely editing an old note does not
    // change the defaults for new ones.
    if (m_chosenFace != -1)
        p.WriteProfileInt(kProfileConfig, "dim2_font", m_chosenFace);
    if (m_chosenSize != -1)
        p.WriteProfileInt(kProfileConfig, "dim2_size", m_chosenSize);
    QDialog::accept();
}

void CNote2Dlg::reject()
{
    SaveWindowSize();
    QDialog::reject();
}

// On Cancel the caller's values are left untouched. On OK they are read from the widgets, which
// still exist because the dialog lives until this function returns.
bool RunColourfulNoteDialog(QWidget* parent, ColourfulNoteDialogValues& values)
{
    CNote2Dlg dialog(parent, values);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.Values();
    return true;
}

} // namespace kv
