// CBCGColorMenuButton: a colour toolbar button (line, fill and text colour).
// It keeps a colour (COLORREF, or kNoColour) and an alpha (255 opaque); a
// click opens CColorPopup: the transparency button, a slider that previews
// the colour over a checkerboard, the palette's cells and a button that opens
// the colour dialog. Choosing a cell gives the button that colour with the
// slider's alpha and runs the button's command; dragging the slider reports
// the alpha at once (alphaPicked). GUI thread only.
#pragma once

#include "shell/toolbar/colour_popup_layout.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace kv {

class CColorPopup;

// Runs the colour dialog with a colour and an alpha; true on OK with both
// changed in place. The default is Qt's colour dialog with its alpha channel;
// tests install their own.
using ColourDialogRunner = std::function<bool(QWidget* parent, uint32_t& colour, uint8_t& alpha)>;
void SetColourDialogRunner(ColourDialogRunner runner);

class CBCGColorMenuButton : public QToolButton {
    Q_OBJECT
public:
    // The palette is DefaultPalette() when empty. The colour starts as that
    // of another colour button of the same command, else none.
    CBCGColorMenuButton(QAction* command, std::vector<uint32_t> palette = {}, QWidget* parent = nullptr);
    ~CBCGColorMenuButton() override;

    QAction* command() const { return m_command; }
    int64_t colour() const { return m_colour; }
    // With notify, every other button of the same command takes the colour too.
    void SetColor(int64_t colour, bool notify);
    uint8_t GetAlpha() const { return m_alpha; }
    void SetAlpha(uint8_t alpha) { m_alpha = alpha; }

    void EnableAutomaticButton(const std::string& label, uint32_t colour, bool enable);
    void EnableOtherButton(const std::string& label, bool enable);

    // The colour dialog with the button's colour and alpha; on OK the button
    // takes the dialog's colour and alpha and the result is true.
    bool OpenColorDialog();

    // Opens the pop-up under the button; the open pop-up, or null.
    CColorPopup* OpenPopup();
    CColorPopup* popup() const { return m_popup; }
    ColourPopupLook PopupLook() const;

signals:
    // The slider moved to this alpha while the pop-up is open.
    void alphaPicked(int alpha);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAction* m_command;
    std::vector<uint32_t> m_palette;
    int64_t m_colour = kNoColour;
    uint8_t m_alpha = 255;
    uint32_t m_automaticColour = 0;
    std::string m_automaticLabel;
    std::string m_dialogLabel;
    QPointer<CColorPopup> m_popup;
};

// The pop-up window with its bar of cells (the bar's CColorButton cells are
// laid out by LayOutColourPopup); deletes itself when closed.
class CColorPopup : public QWidget {
    Q_OBJECT
public:
    explicit CColorPopup(CBCGColorMenuButton* owner);

    const ColourPopupLayout& layout() const { return m_layout; }
    uint8_t alpha() const { return m_slider.alpha(); }
    // The cell at a point of the pop-up; -1 for none.
    int CellAt(QPoint p) const;
    // Clicks the cell: what a release of the left button over it does.
    void ClickCell(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintTransparency(QPainter& p, const CColorButton& cell) const;

    QPointer<CBCGColorMenuButton> m_owner;
    ColourPopupLayout m_layout;
    TransparencySlider m_slider;
    int m_hot = -1;
};

} // namespace kv
