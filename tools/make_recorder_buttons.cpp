// Writes the compact recorder's button faces into the program folder:
//   ui2/<n>U.bmp, <n>D.bmp, <n>F.bmp, <n>X.bmp   n = 1 .. 7
// for Config, Record, Play, Stop, Pause, Help and Exit; U is the face at
// rest, D pressed, F with the keyboard focus and X disabled. Each picture is
// 39 × 40 pixels, 24-bit BMP.
// Usage: make_recorder_buttons <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 39, kHeight = 40;

void drawSymbol(QPainter& p, int n, const QColor& ink)
{
    const QPointF c(kWidth / 2.0, kHeight / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    switch (n) {
    case 1: { // Config: a cog
        QPainterPath cog;
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cog.addRect(QRectF(-2.5, -11, 5, 6).translated(0, 0));
            QTransform t;
            t.translate(c.x(), c.y());
            t.rotateRadians(a);
            p.drawPath(t.map(cog));
            cog.clear();
        }
        p.drawEllipse(c, 8, 8);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 3.5, 3.5);
        break;
    }
    case 2: // Record: a red disc
        p.setBrush(ink == Qt::black ? QColor(200, 30, 30) : ink);
        p.drawEllipse(c, 9, 9);
        break;
    case 3: { // Play: a triangle
        QPainterPath play;
        play.moveTo(c + QPointF(-7, -10));
        play.lineTo(c + QPointF(10, 0));
        play.lineTo(c + QPointF(-7, 10));
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    case 4: // Stop: a square
        p.drawRect(QRectF(c - QPointF(8, 8), QSizeF(16, 16)));
        break;
    case 5: // Pause: two bars
        p.drawRect(QRectF(c.x() - 8, c.y() - 9, 6, 18));
        p.drawRect(QRectF(c.x() + 2, c.y() - 9, 6, 18));
        break;
    case 6: { // Help: a question mark
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 3.5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath hook;
        hook.arcMoveTo(QRectF(c.x() - 6, c.y() - 12, 12, 11), 160);
        hook.arcTo(QRectF(c.x() - 6, c.y() - 12, 12, 11), 160, -250);
        hook.lineTo(c + QPointF(0, 3));
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c + QPointF(0, 9), 2.2, 2.2);
        break;
    }
    case 7: // Exit: a cross
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-8, -8), c + QPointF(8, 8));
        p.drawLine(c + QPointF(-8, 8), c + QPointF(8, -8));
        break;
    }
}

// state: 0 U, 1 D, 2 F, 3 X.
QImage drawFace(int n, int state)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const bool pressed = state == 1;
    image.fill(pressed ? QColor(190, 196, 206) : QColor(226, 230, 236));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A raised face, sunk while pressed.
    p.setPen(pressed ? QColor(110, 110, 120) : Qt::white);
    p.drawLine(0, 0, kWidth - 1, 0);
    p.drawLine(0, 0, 0, kHeight - 1);
    p.setPen(pressed ? Qt::white : QColor(110, 110, 120));
    p.drawLine(0, kHeight - 1, kWidth - 1, kHeight - 1);
    p.drawLine(kWidth - 1, 0, kWidth - 1, kHeight - 1);
    if (state == 2) {
        p.setPen(QPen(QColor(40, 110, 220), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 2, kWidth - 4, kHeight - 4));
    }
    if (pressed)
        p.translate(1, 1);
    drawSymbol(p, n, state == 3 ? QColor(160, 160, 165) : QColor(Qt::black));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_recorder_buttons <output folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const fs::path folder = fs::path(argv[1]) / "ui2";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const char states[] = { 'U', 'D', 'F', 'X' };
    for (int n = 1; n <= 7; ++n)
        for (int k = 0; k < 4; ++k) {
            const fs::path path = folder / (std::to_string(n) + states[k] + ".bmp");
            const fs::path partial = path.string() + ".part";
            if (!drawFace(n, k).save(QString::fromStdString(partial.string()), "BMP")) {
                std::fprintf(stderr, "make_recorder_buttons: cannot write %s\n", partial.c_str());
                return 1;
            }
            fs::rename(partial, path, ec);
            if (ec) {
                std::fprintf(stderr, "make_recorder_buttons: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
