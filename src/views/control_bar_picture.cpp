/*
 * Paints each bar picture with code on its first request and returns the same image from then on.
 * ControlBarPicture checks the style and keeps the images; drawBar does the painting and relies on
 * that check. The sizes come from the constants BackgroundLayout cuts by, so the three parts meet
 * exactly at its cutting lines.
 */
#include "views/control_bar_picture.h"

#include "views/background_layout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace kv {

namespace {

// Top and bottom are the ends of the background gradient; accent colours the buttons, knob and
// speaker.
struct BarLook {
    QColor top, bottom, accent, track;
};

QImage drawBar(int style)
{
    const int L = kBarLeftWidth[size_t(style - 1)];
    const int R = kBarRightWidth[size_t(style - 1)];
    const int h = ControlBarHeight(style);
    const int w = L + kBarSliceWidth + R;
    static const std::array<BarLook, 3> looks { {
        { QColor(92, 96, 104), QColor(40, 42, 48), QColor(236, 236, 236), QColor(20, 20, 24) },
        { QColor(222, 228, 238), QColor(170, 180, 198), QColor(48, 72, 120), QColor(120, 130, 150) },
        { QColor(60, 110, 170), QColor(24, 54, 100), QColor(250, 210, 90), QColor(12, 30, 60) },
    } };
    const BarLook& look = looks[size_t(style - 1)];

    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    // The colour changes only downwards, so all columns of the middle slice are alike and
    // stretching it sideways leaves no seam.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, look.top);
    g.setColorAt(1, look.bottom);
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);

    // Left part: play and stop buttons, then the start of the progress track.
    const int mid = h / 2;
    QPainterPath play;
    play.moveTo(10, mid - 7);
    play.lineTo(22, mid);
    play.lineTo(10, mid + 7);
    play.closeSubpath();
    p.fillPath(play, look.accent);
    p.fillRect(QRectF(30, mid - 6, 12, 12), look.accent);
    // The track runs to the edge of the left part and continues at the same height in the next
    // two.
    p.fillRect(QRectF(52, mid - 2, L - 52, 4), look.track);
    p.setBrush(look.accent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(58, mid), 5, 5);
    // Middle slice: the track only.
    p.fillRect(QRectF(L, mid - 2, kBarSliceWidth, 4), look.track);
    // Right part: the end of the track and a speaker.
    const int r0 = L + kBarSliceWidth;
    // The last 34 pixels stay free for the speaker: in style 1 the track takes 23 of 57.
    p.fillRect(QRectF(r0, mid - 2, R - 34, 4), look.track);
    QPainterPath speaker;
    speaker.moveTo(r0 + R - 26, mid - 3);
    speaker.lineTo(r0 + R - 21, mid - 3);
    speaker.lineTo(r0 + R - 14, mid - 8);
    speaker.lineTo(r0 + R - 14, mid + 8);
    speaker.lineTo(r0 + R - 21, mid + 3);
    speaker.lineTo(r0 + R - 26, mid + 3);
    speaker.closeSubpath();
    p.fillPath(speaker, look.accent);
    p.setPen(QPen(look.accent, 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so the arc runs from -50 to 50 degrees, on the
    // speaker's right.
    p.drawArc(QRectF(r0 + R - 18, mid - 6, 10, 12), -50 * 16, 100 * 16);
    p.end();
    return image;
}

} // namespace

const QImage& ControlBarPicture(int style)
{
    static const QImage none;
    // Static storage keeps the returned references valid after the call.
    static std::array<QImage, 3> pictures;
    if (style < 1 || style > 3)
        return none;
    QImage& picture = pictures[size_t(style - 1)];
    // A null image marks a style not drawn yet.
    if (picture.isNull())
        picture = drawBar(style);
    return picture;
}

} // namespace kv
