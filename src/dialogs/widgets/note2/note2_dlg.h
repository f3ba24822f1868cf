// CNote2Dlg: "Colorful Note Properties", the dialog of a colourful note. A
// list of the skins (each shown as a note picture) on the left with "Show
// arrow" below it; on the right a formatting bar (face, size, alignment,
// colour, bold, italic, underline) over a rich-text editor. OK streams the
// editor's text out as RTF. The dialog remembers its size and, in the
// profile's config section, the face (dim2_font) and size (dim2_size) last
// picked for new notes and the skin list position (dim2_list).
//
// Pasted text keeps only what the note can store: faces, sizes, bold,
// italic, underline, strike-out, sub/superscript, colours and alignment.
// GUI thread only.
#pragma once

#include "objects/object_dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QListWidget;
class QTextEdit;
class QToolButton;

namespace kv {

class ColourButton;

class CNote2Dlg : public QDialog {
    Q_OBJECT
public:
    // The sizes of the size list, points.
    static constexpr int kSizes[16] = { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
    // The first size list entry of at least the given points; -1 when none is.
    static int SizeIndexFor(double points);

    CNote2Dlg(QWidget* parent, const ColourfulNoteDialogValues& values);

    // The edited values; the text is streamed out of the editor.
    ColourfulNoteDialogValues Values() const;

    void accept() override;
    void reject() override;

    // The bar's face, size, toggles and colour applied to the selection.
    void ApplyFormat();
    // The selection's format shown in the bar.
    void ShowSelectionFormat();
    void SetAlignment(int align); // 0 left, 1 centre, 2 right

    QTextEdit* editor() const { return m_editor; }
    QFontComboBox* faceList() const { return m_faces; }
    QComboBox* sizeList() const { return m_sizes; }
    QListWidget* skinList() const { return m_skins; }
    QCheckBox* showArrowBox() const { return m_showArrow; }
    QToolButton* boldButton() const { return m_bold; }

private:
    void FillSkinList();
    void TakeSkin(int row);
    void SaveWindowSize();

    ColourfulNoteDialogValues m_values;
    QListWidget* m_skins = nullptr;
    QCheckBox* m_showArrow = nullptr;
    QFontComboBox* m_faces = nullptr;
    QComboBox* m_sizes = nullptr;
    QToolButton* m_align[3] {};
    ColourButton* m_colour = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QTextEdit* m_editor = nullptr;
    uint32_t m_textColour = 0; // 0x00BBGGRR
    int m_chosenFace = -1;
    int m_chosenSize = -1;
    bool m_showing = false; // the bar is being set from the selection
};

// Runs the dialog modally; on OK the values are the edited ones.
bool RunColourfulNoteDialog(QWidget* parent, ColourfulNoteDialogValues& values);

} // namespace kv
