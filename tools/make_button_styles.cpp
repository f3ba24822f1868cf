// Writes the built-in button styles into the program folder:
//   images/button<n>_<k>.tga   n = 0 .. kStyleCount - 1, k = 0 Up, 1 Over,
//                              2 Down, 3 a fourth picture kept with them
// Each picture is 64 × 24 pixels, 32-bit with alpha (straight, not
// premultiplied), stored top row first. A special button draws it in three
// slices: the left cap (columns 0 to 15), the middle (16 to 47), stretched
// with the button's width, and the right cap (48 to 63), so every style is
// drawn symmetric with its rounded ends inside the caps.
// Usage: make_button_styles <output folder>
#include "pictures/tga_bytes.h"
#include "platform/atomic_file.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64, kHeight = 24;

// One style: its colour, how round its ends are (0 square to 1 a full
// half-circle) and how its face is shaded.
struct Style {
    QColor base;
    double roundness;
    enum Shade { Flat, Glossy, Bevel, Outline } shade;
};

const std::vector<Style>& styles()
{
    static const std::vector<Style> list {
        { QColor(40, 110, 220), 1.0, Style::Glossy },
        { QColor(30, 150, 70), 1.0, Style::Glossy },
        { QColor(210, 50, 45), 1.0, Style::Glossy },
        { QColor(240, 150, 20), 1.0, Style::Glossy },
        { QColor(120, 60, 180), 0.5, Style::Glossy },
        { QColor(70, 70, 80), 0.5, Style::Bevel },
        { QColor(30, 120, 160), 0.5, Style::Bevel },
        { QColor(150, 150, 155), 0.25, Style::Bevel },
        { QColor(40, 110, 220), 0.25, Style::Flat },
        { QColor(20, 20, 20), 0.25, Style::Flat },
        { QColor(40, 110, 220), 1.0, Style::Outline },
        { QColor(210, 50, 45), 0.25, Style::Outline },
    };
    return list;
}

// The state's version of the colour: lighter when the pointer is over the
// button, darker when it is pressed, grey for the fourth picture.
QColor stateColour(const QColor& base, int state)
{
    switch (state) {
    case 1:
        return base.lighter(125);
    case 2:
        return base.darker(130);
    case 3: {
        const int grey = qGray(base.rgb());
        return QColor(grey, grey, grey);
    }
    default:
        return base;
    }
}

QImage drawStyle(const Style& style, int state)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = stateColour(style.base, state);
    const QRectF body(0.5, 0.5, kWidth - 1.0, kHeight - 1.0);
    const double radius = 2 + style.roundness * (body.height() / 2 - 2);
    QPainterPath outline;
    outline.addRoundedRect(body, radius, radius);
    const bool pressed = state == 2;
    switch (style.shade) {
    case Style::Flat:
        p.fillPath(outline, colour);
        break;
    case Style::Glossy: {
        QLinearGradient g(0, 0, 0, kHeight);
        g.setColorAt(0, colour.lighter(pressed ? 105 : 150));
        g.setColorAt(0.5, colour);
        g.setColorAt(1, colour.darker(pressed ? 110 : 125));
        p.fillPath(outline, g);
        QPainterPath shine;
        shine.addRoundedRect(QRectF(3, 2, kWidth - 6, kHeight / 2.0 - 2), radius * 0.7, radius * 0.7);
        p.fillPath(shine, QColor(255, 255, 255, pressed ? 40 : 90));
        p.setPen(QPen(colour.darker(160), 1));
        p.drawPath(outline);
        break;
    }
    case Style::Bevel: {
        p.fillPath(outline, colour);
        const QColor light = colour.lighter(170), dark = colour.darker(200);
        p.setPen(QPen(pressed ? dark : light, 1.5));
        p.drawLine(QPointF(radius, 1.5), QPointF(kWidth - radius, 1.5));
        p.setPen(QPen(pressed ? light : dark, 1.5));
        p.drawLine(QPointF(radius, kHeight - 1.5), QPointF(kWidth - radius, kHeight - 1.5));
        p.setPen(QPen(colour.darker(220), 1));
        p.drawPath(outline);
        break;
    }
    case Style::Outline:
        p.fillPath(outline, QColor(255, 255, 255, state == 1 ? 230 : 200));
        p.setPen(QPen(colour, pressed ? 3 : 2));
        p.drawPath(outline);
        break;
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_button_styles <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const fs::path folder = fs::path(argv[1]) / "images";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (size_t n = 0; n < styles().size(); ++n)
        for (int k = 0; k < 4; ++k) {
            const fs::path path = folder / ("button" + std::to_string(n) + "_" + std::to_string(k) + ".tga");
            const std::vector<uint8_t> bytes = EncodeTga32(drawStyle(styles()[n], k));
            if (!kv::WriteFileAtomically(path, { std::span<const uint8_t>(bytes) }).ok) {
                std::fprintf(stderr, "make_button_styles: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
