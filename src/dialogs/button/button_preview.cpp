/*
 * Renders the wizard's Test Button off screen. A 24-bit Dib is filled with the background, the
 * button borrows the sample rectangle from TestButtonSample, its face is drawn through a temporary
 * CArt2D made current, and the pixels are copied into a QImage. The button's rectangle and the
 * current renderer are shared with other code, so both are put back before the copy.
 */
#include "dialogs/button/button_preview.h"

#include "core/render/art2d.h"
#include "objects/s_button.h"
#include "platform/canvas.h"
#include "platform/dib.h"

#include <algorithm>

namespace kv {

QImage ButtonPreviewPicture(SButton& button, ButtonPage page, Size frame, int state, uint32_t background)
{
    const int w = std::max(frame.cx, 1), h = std::max(frame.cy, 1);
    auto dib = Dib::create(w, h, 24);
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(QColor(int(background & 0xFF), int((background >> 8) & 0xFF), int((background >> 16) & 0xFF)));
    // Without a Dib the caller still gets a picture of the requested size, filled with the
    // background only.
    if (!dib)
        return out;
    // Rows hold blue, green, red, while the background has red in its low byte: 0x00102030 is
    // stored as 10, 20, 30.
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dib->scanLine(y);
        for (int x = 0; x < w; ++x)
            row[3 * x] = uint8_t(background >> 16), row[3 * x + 1] = uint8_t(background >> 8),
                    row[3 * x + 2] = uint8_t(background);
    }
    const Rect sample = TestButtonSample(Rect { 0, 0, w, h }, page);
    const int32_t keep[4] = { button.x1, button.y1, button.x2, button.y2 };
    button.x1 = sample.left, button.y1 = sample.top, button.x2 = sample.right, button.y2 = sample.bottom;

    CArt2D renderer;
    renderer.Attach(nullptr, dib->bits(), w, h, dib->stride());
    CArt2D* previous = CArt2D::Current();
    CArt2D::SetCurrent(&renderer);
    Canvas canvas(*dib);
    switch (page) {
    case ButtonPage::Simple:
        button.DrawStateFace(canvas, 0, 0, 100, true, state);
        break;
    case ButtonPage::Style:
        button.DrawStyleFace(canvas, 0, 0, 100, true, state);
        break;
    case ButtonPage::Custom:
        button.DrawPictureFace(canvas, 0, 0, 100, state);
        break;
    // Kind and Event have no face to draw, so the picture stays plain background.
    default:
        break;
    }
    CArt2D::SetCurrent(previous);
    renderer.Detach();
    button.x1 = keep[0], button.y1 = keep[1], button.x2 = keep[2], button.y2 = keep[3];

    for (int y = 0; y < h; ++y) {
        const uint8_t* row = dib->scanLine(y);
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return out;
}

} // namespace kv
