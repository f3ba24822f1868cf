// Writes the program's own pictures into the program folder:
//   ui3/*.png            toolbar and list strips (tools/pictures/picture_table.cpp
//                        lists every cell: command, what it shows)
//   ui3/16x16/<n>.png    the 18 tray animation pictures, n = 0, 20, ..., 340
//   splash.jpg           the splash picture
//   icons/<s>x<s>/kelvo.png  the application icon at 48, 64, 128 and 256 pixels
// Usage: make_pictures <output folder>
// Every file is written to a temporary file and renamed, so an interrupted
// build never leaves a half-written picture behind.
#include "pictures/picture_table.h"
#include "pictures/program_pictures.h"

#include "platform/atomic_file.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <span>

namespace {

namespace fs = std::filesystem;

bool save(const QImage& image, const fs::path& path, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality)) {
        std::fprintf(stderr, "make_pictures: cannot encode %s\n", path.c_str());
        return false;
    }
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const std::span<const uint8_t> data(
        reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    const kv::FileResult written = kv::WriteFileAtomically(path, { data });
    if (!written.ok) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// One cell: the picture drawn on its 24-unit grid, scaled to fit and centred.
QImage drawCell(const kvtools::StripPicture& picture, QSize cell)
{
    QImage image(cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double scale = std::min(cell.width(), cell.height()) / 24.0;
    p.translate((cell.width() - 24 * scale) / 2, (cell.height() - 24 * scale) / 2);
    p.scale(scale, scale);
    picture.draw(p);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Magenta strips have no alpha: a pixel is either the picture's colour or the
// background, so no pink fringe shows once magenta is keyed out.
QImage onMagenta(const QImage& cell)
{
    QImage out(cell.size(), QImage::Format_RGB32);
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb c = cell.pixel(x, y);
            out.setPixel(x, y, qAlpha(c) >= 128 ? qRgb(qRed(c), qGreen(c), qBlue(c)) : qRgb(255, 0, 255));
        }
    return out;
}

bool writeStrip(const kvtools::Strip& strip, const fs::path& folder)
{
    const int n = int(strip.pictures.size());
    QImage image(strip.cell.width() * n, strip.cell.height(),
        strip.magentaBackground ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(strip.magentaBackground ? QColor(255, 0, 255) : QColor(Qt::transparent));
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < n; ++i) {
        QImage cell = drawCell(strip.pictures[size_t(i)], strip.cell);
        if (strip.magentaBackground)
            cell = onMagenta(cell);
        p.drawImage(i * strip.cell.width(), 0, cell);
    }
    p.end();
    return save(image, folder / strip.fileName.toStdString(), "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    // Fonts need a GUI application; a build never has a display to offer.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const fs::path folder = argv[1];

    bool ok = true;
    for (const kvtools::Strip& strip : kvtools::toolbarStrips())
        ok = writeStrip(strip, folder) && ok;
    for (int i = 0; i < kvtools::kTrayFrames; ++i)
        ok = save(kvtools::trayFrame(i),
                 folder / "ui3" / "16x16" / (std::to_string(i * kvtools::kTrayFileStep) + ".png"), "PNG")
            && ok;
    ok = save(kvtools::splashPicture(), folder / "splash.jpg", "JPG", 92) && ok;
    for (int size : { 48, 64, 128, 256 }) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        ok = save(kvtools::applicationIcon(size), folder / "icons" / dir / "kelvo.png", "PNG") && ok;
    }
    return ok ? 0 : 1;
}
