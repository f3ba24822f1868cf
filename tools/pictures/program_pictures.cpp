/*
 * Paints the icon, tray and splash pictures in memory with QPainter; nothing is loaded from disk.
 * The icon is a gradient tile with the screen mark laid over it, and the splash picture calls the
 * icon function again for its own mark, so a change to the mark shows in both. The tray pictures
 * are drawn separately in fixed 16-pixel coordinates. No state is kept between calls.
 */
#include "program_pictures.h"

#include "icon_painter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace kvtools {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The screen with its recording light, drawn into a unit square of `s` pixels.
void screenMark(QPainter& p, double s)
{
    // All measures are fractions of `s`, so the mark scales with the icon. The screen ends at 0.22
    // + 0.46 = 0.68, where the neck starts; the neck runs to 0.76, just into the foot at 0.75,
    // which leaves no gap.
    const QRectF screen(s * 0.16, s * 0.22, s * 0.68, s * 0.46);
    p.setPen(QPen(QColor(0x0d, 0x23, 0x3f), s * 0.03));
    p.setBrush(QColor(0xf2, 0xf6, 0xfb));
    p.drawRoundedRect(screen, s * 0.04, s * 0.04);
    p.setBrush(QColor(0x0d, 0x23, 0x3f));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(s * 0.45, s * 0.68, s * 0.10, s * 0.08)); // neck
    p.drawRoundedRect(QRectF(s * 0.32, s * 0.75, s * 0.36, s * 0.05), s * 0.02, s * 0.02); // foot
    // The gradient centre lies up and left of the disc centre (0.50, 0.45), which makes the light
    // look round.
    QRadialGradient light(QPointF(s * 0.48, s * 0.42), s * 0.14);
    light.setColorAt(0, QColor(0xff, 0x6b, 0x5e));
    light.setColorAt(1, QColor(0xc6, 0x1f, 0x1f));
    p.setBrush(light);
    p.drawEllipse(QPointF(s * 0.50, s * 0.45), s * 0.12, s * 0.12);
}

} // namespace

QImage applicationIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QLinearGradient tile(QPointF(0, 0), QPointF(0, s));
    tile.setColorAt(0, QColor(0x3d, 0x8b, 0xe8));
    tile.setColorAt(1, QColor(0x14, 0x4f, 0xa8));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    screenMark(p, s);
    p.end();
    // Painting uses premultiplied alpha; callers get the plain ARGB32 the header promises.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage trayFrame(int frame)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The cast avoids integer division, which would give 0 for each valid frame. Frame 18 would
    // equal frame 0, so the loop closes without a doubled picture.
    const double phase = double(frame) / kTrayFrames; // 0 .. 1 over one cycle
    // Dark lens ring.
    p.setPen(QPen(QColor(0x1b, 0x25, 0x2e), 1.0));
    p.setBrush(QColor(0x3a, 0x46, 0x52));
    p.drawEllipse(QPointF(8, 8), 7.2, 7.2);
    // The recording light pulses between a deep and a bright red.
    const double glow = 0.5 + 0.5 * std::cos(phase * 2 * kPi);
    // Frame 0 has glow 1 and gives red 0xb0 + 0x4f = 255, the upper limit; frame 9 has glow 0 and
    // gives the deep red.
    const QColor light(int(0xb0 + 0x4f * glow), int(0x18 + 0x40 * glow), int(0x18 + 0x30 * glow));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QPointF(8, 8), 3.6 + 0.8 * glow, 3.6 + 0.8 * glow);
    // A highlight runs round the ring.
    const double a = phase * 2 * kPi - kPi / 2;
    p.setBrush(QColor(0xff, 0xff, 0xff, 220));
    // y grows downwards, so the highlight starts at the top (8, 2.4), runs clockwise and reaches
    // the bottom at frame 9.
    p.drawEllipse(QPointF(8 + 5.6 * std::cos(a), 8 + 5.6 * std::sin(a)), 1.3, 1.3);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage splashPicture()
{
    const int w = 480, h = 300;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(QPointF(0, 0), QPointF(w, h));
    sky.setColorAt(0, QColor(0x12, 0x3a, 0x72));
    sky.setColorAt(1, QColor(0x06, 0x14, 0x2b));
    // RGB32 memory starts uninitialised, so this fill must cover the whole picture.
    p.fillRect(image.rect(), sky);
    // Faint frames of a recording running off to the right.
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.setBrush(Qt::NoBrush);
    // Later frames pass the picture's edges and are clipped: the last spans x 406 to 576 of 480.
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(270 + i * 34, 196 + i * 16, 170, 110), 8, 8);
    // The mark.
    p.save();
    p.translate(36, 70);
    QImage icon = applicationIcon(128);
    p.drawImage(QPointF(0, 0), icon);
    p.restore();
    // The name and a line under it.
    QFont name(QStringLiteral("DejaVu Sans"));
    // Pixel sizes keep the text fitted to its fixed boxes whatever the screen's DPI.
    name.setPixelSize(52);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(180, 84, 290, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kelvaro"));
    p.setPen(QPen(QColor(0xff, 0x5a, 0x4e), 3));
    p.drawLine(QPointF(184, 154), QPointF(300, 154));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(15);
    p.setFont(line);
    p.setPen(QColor(0xc8, 0xd8, 0xee));
    p.drawText(QRectF(184, 164, 290, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Record the screen. Tell the story."));
    p.end();
    return image;
}

} // namespace kvtools
