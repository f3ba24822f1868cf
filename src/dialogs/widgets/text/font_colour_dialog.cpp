/*
 * Embeds Qt's font chooser in a dialog with its own OK and Cancel, and adds a colour button when
 * the caller passes a colour. The widgets hold the choices until the dialog closes.
 * ChooseFontAndColour runs it and reads both results through the getters while the dialog still
 * exists.
 */
#include "dialogs/widgets/text/font_colour_dialog.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/shapes/colour_button.h"
#include "platform/app_services.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

FontColourDialog::FontColourDialog(const QFont& font, std::optional<uint32_t> colour, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fontDialog"));
    setWindowTitle(TranslatedQ("Font"));
    auto* layout = new QVBoxLayout(this);
    // Qt's font choice, shown as a part of this dialog, without its own buttons.
    m_fonts = new QFontDialog(font, this);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts);
    // QFontDialog is itself a dialog and would open as a separate window; the plain widget flag
    // lets the layout hold it.
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setCurrentFont(font);
    layout->addWidget(m_fonts);
    if (colour) {
        auto* row = new QHBoxLayout;
        m_colour = new ColourButton(TranslatedQ("Color"), this);
        m_colour->setObjectName(QStringLiteral("fontColour"));
        m_colour->setColour(*colour);
        connect(m_colour, &QPushButton::clicked, this, [this] {
            const QColor chosen
                = QColorDialog::getColor(ToQColor(m_colour->colour()), this, TranslatedQ("Color"));
            // An invalid colour means the colour dialog was cancelled, so the button keeps the
            // colour it had.
            if (chosen.isValid())
                m_colour->setColour(FromQColor(chosen));
        });
        row->addWidget(m_colour);
        row->addStretch(1);
        layout->addLayout(row);
    }
    AddOkCancelButtons(*this, *layout);
}

QFont FontColourDialog::font() const
{
    return m_fonts->currentFont();
}

std::optional<uint32_t> FontColourDialog::colour() const
{
    // The button exists only when a colour was given, so its pointer tells "no colour row" from
    // black, which is 0.
    return m_colour ? std::optional<uint32_t>(m_colour->colour()) : std::nullopt;
}

std::optional<FontAndColour> ChooseFontAndColour(
    QWidget* parent, const QFont& font, std::optional<uint32_t> colour)
{
    FontColourDialog dialog(font, colour, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return FontAndColour { dialog.font(), dialog.colour() };
}

} // namespace kv
