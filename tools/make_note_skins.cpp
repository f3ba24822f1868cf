// Writes the built-in note skins into the program folder:
//   dims/<name>.tga   the skin picture, 32-bit with alpha
//   dims/<name>.dim   its description (see objects/skins/dim_bg_file.cpp)
// Every picture holds the nine-part frame as a 48 × 48 bubble at the top left
// (bands of 16 pixels round a 16 × 16 centre), and below it the skin's arrow
// variants, one per 32 × 32 cell. An arrow picture reaches 20 pixels beyond
// the frame and covers the outer 12 pixels of the frame's band, where it
// opens the border, so it joins the bubble wherever it is placed along the
// side. Each arrow is cut from a bubble drawn whole with that arrow.
// Usage: make_note_skins <output folder>
#include "objects/skins/dim_bg.h"
#include "pictures/tga_bytes.h"
#include "platform/atomic_file.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFrame = 48, kBand = 16;
constexpr int kPlace = 20, kOverlap = 12, kAlong = 24;
constexpr int kCell = 32, kCellRow = kFrame;
constexpr int kSample = 96; // box of the bubble the arrows are cut from

struct SkinLook {
    const char* file;
    const char* name;
    QColor fill, border;
    double radius;
    // Sides (0 bottom, 1 left, 2 top, 3 right) that offer arrows.
    std::vector<int> sides;
};

const std::vector<SkinLook>& looks()
{
    static const std::vector<SkinLook> list {
        { "cloud", "Cloud", QColor(250, 250, 252), QColor(60, 110, 200), 12, { 0, 2 } },
        { "bubble", "Bubble", QColor(255, 236, 150), QColor(220, 140, 20), 12, { 0, 1, 2, 3 } },
        { "mint", "Mint", QColor(210, 245, 225), QColor(40, 150, 90), 6, { 1, 3 } },
        { "plain", "Plain", QColor(245, 245, 245), QColor(120, 120, 120), 3, {} },
    };
    return list;
}

void paintBubble(QImage& image, const SkinLook& look, const QRectF& frame, const QPolygonF& arrow)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), look.radius, look.radius);
    if (!arrow.isEmpty()) {
        QPainterPath tail;
        tail.addPolygon(arrow);
        tail.closeSubpath();
        body = body.united(tail);
    }
    p.fillPath(body, look.fill);
    p.setPen(QPen(look.border, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(body);
}

// The rectangle of one arrow picture in the sample bubble, and its triangle:
// the base well inside the frame, the tip at the variant's end of the arrow.
// Variant 0 has the tip at the clockwise-forward end (left on the bottom side,
// top on the left side, right on the top side, lower end on the right side).
QRect arrowArea(int side, int variant, QPolygonF& triangle)
{
    const int f0 = kPlace, f1 = kPlace + kSample; // frame edges in the sample
    const int c = f0 + (kSample - kAlong) / 2; // start of the arrow along its side
    const double in = kBand - 4; // base line inside the frame
    const bool first = variant == 0;
    switch (side) {
    case 0: {
        const double tipX = (first ? c : c + kAlong);
        triangle << QPointF(c + 4, f1 - in) << QPointF(c + kAlong - 4, f1 - in)
                 << QPointF(tipX, f1 + kPlace - 1);
        return QRect(c, f1 - kOverlap, kAlong, kOverlap + kPlace);
    }
    case 2: {
        const double tipX = (first ? c + kAlong : c);
        triangle << QPointF(c + 4, f0 + in) << QPointF(c + kAlong - 4, f0 + in)
                 << QPointF(tipX, f0 - kPlace + 1);
        return QRect(c, f0 - kPlace, kAlong, kOverlap + kPlace);
    }
    case 1: {
        const double tipY = (first ? c : c + kAlong);
        triangle << QPointF(f0 + in, c + 4) << QPointF(f0 + in, c + kAlong - 4)
                 << QPointF(f0 - kPlace + 1, tipY);
        return QRect(f0 - kPlace, c, kOverlap + kPlace, kAlong);
    }
    default: {
        const double tipY = (first ? c + kAlong : c);
        triangle << QPointF(f1 - in, c + 4) << QPointF(f1 - in, c + kAlong - 4)
                 << QPointF(f1 + kPlace - 1, tipY);
        return QRect(f1 - kOverlap, c, kOverlap + kPlace, kAlong);
    }
    }
}

bool writeSkin(const fs::path& folder, const SkinLook& look)
{
    QImage sheet(kCell * 8, kCellRow + kCell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::transparent);
    paintBubble(sheet, look, QRectF(0, 0, kFrame, kFrame), {});

    kv::DimBg skin(folder, std::string(look.file) + ".dim");
    skin.name = look.name;
    skin.imgName = std::string(look.file) + ".tga";
    skin.bg0 = { 0, 0, kFrame, kFrame };
    skin.bg1 = { kBand, kBand, kFrame - kBand, kFrame - kBand };
    skin.textOff = { -8, -6, 8, 6 };
    int cell = 0;
    for (int side : look.sides)
        for (int variant = 0; variant < 2; ++variant, ++cell) {
            QImage sample(kSample + 2 * kPlace, kSample + 2 * kPlace, QImage::Format_ARGB32_Premultiplied);
            sample.fill(Qt::transparent);
            QPolygonF triangle;
            const QRect area = arrowArea(side, variant, triangle);
            paintBubble(sample, look, QRectF(kPlace, kPlace, kSample, kSample), triangle);
            const QPoint at(cell * kCell, kCellRow);
            QPainter p(&sheet);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(at, sample, area);
            p.end();
            kv::BArrow& a = skin.Side(side);
            a.rects[size_t(variant)] = { at.x(), at.y(), at.x() + area.width(), at.y() + area.height() };
            a.places[size_t(variant)] = kPlace;
            a.modes[size_t(variant)] = 1;
            a.flag = 1;
        }

    const std::vector<uint8_t> picture = EncodeTga32(sheet.convertToFormat(QImage::Format_ARGB32));
    const std::string text = skin.FileText();
    return kv::WriteFileAtomically(folder / skin.imgName, { std::span<const uint8_t>(picture) }).ok
        && kv::WriteFileAtomically(
            folder / skin.fileName, { std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()) })
               .ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_note_skins <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const fs::path folder = fs::path(argv[1]) / "dims";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const SkinLook& look : looks())
        if (!writeSkin(folder, look)) {
            std::fprintf(
                stderr, "make_note_skins: cannot write the skin %s into %s\n", look.file, folder.c_str());
            return 1;
        }
    return 0;
}
