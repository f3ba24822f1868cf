// The font dialog of the text dialogs' "&Font" buttons: the font choice, and
// below it, for the dialogs that take one, the text colour as a swatch
// button that opens the colour dialog. GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QFontDialog;

namespace kv {

class ColourButton;

class FontColourDialog : public QDialog {
    Q_OBJECT
public:
    // colour (0x00BBGGRR): the text colour offered beside the font; none
    // leaves the colour row out.
    FontColourDialog(const QFont& font, std::optional<uint32_t> colour, QWidget* parent = nullptr);

    QFont font() const;
    // The colour shown now; none without a colour row.
    std::optional<uint32_t> colour() const;

    QFontDialog* fontChoice() const { return m_fonts; }
    ColourButton* colourButton() const { return m_colour; }

private:
    QFontDialog* m_fonts = nullptr;
    ColourButton* m_colour = nullptr;
};

struct FontAndColour {
    QFont font;
    std::optional<uint32_t> colour;
};

// Runs the dialog modally; none on Cancel.
std::optional<FontAndColour> ChooseFontAndColour(
    QWidget* parent, const QFont& font, std::optional<uint32_t> colour);

} // namespace kv
