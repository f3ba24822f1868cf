// Writes the pointer-style pictures into the program folder's images folder:
//   images/cur<N>_0.tga   N = 1 to kStyleCount
// 32-bit uncompressed TGA files with straight alpha, top row first. Every
// picture is 48 × 48 pixels with the pointer's tip at (17, 6), the point the
// players and the export put on the recorded pointer position.
// Usage: make_pointers <output folder>
#include "pictures/tga_bytes.h"
#include "platform/atomic_file.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 48;
constexpr QPointF kTip(17, 6);
constexpr int kStyleCount = 3;

// The arrow outline with its tip at the origin, 1 unit = 1 pixel at scale 1.
QPainterPath arrow()
{
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(0, 17);
    p.lineTo(4, 13);
    p.lineTo(7, 20);
    p.lineTo(10, 19);
    p.lineTo(7, 12);
    p.lineTo(12, 12);
    p.closeSubpath();
    return p;
}

struct Style {
    double scale;
    QColor fill;
    QColor outline;
    QColor halo; // transparent: none
};

const Style kStyles[kStyleCount] = {
    { 1.0, Qt::white, Qt::black, Qt::transparent },
    { 1.0, Qt::black, Qt::white, Qt::transparent },
    { 1.5, QColor(0x20, 0x60, 0xD0), Qt::white, QColor(255, 220, 0, 110) },
};

QImage draw(const Style& style)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kTip);
    if (style.halo.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(style.halo);
        p.drawEllipse(QPointF(0, 0), 16, 16);
    }
    p.scale(style.scale, style.scale);
    p.setPen(QPen(style.outline, 1.0 / style.scale * 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(style.fill);
    p.drawPath(arrow());
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pointers <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const fs::path folder = fs::path(argv[1]) / "images";
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (int n = 1; n <= kStyleCount; ++n) {
        const std::vector<uint8_t> bytes = EncodeTga32(draw(kStyles[n - 1]));
        const fs::path path = folder / ("cur" + std::to_string(n) + "_0.tga");
        if (!kv::WriteFileAtomically(path, { std::span<const uint8_t>(bytes) }).ok) {
            std::fprintf(stderr, "make_pointers: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
