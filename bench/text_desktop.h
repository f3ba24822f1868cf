// Screen content that compresses like a real recording: a desktop with a
// document window drawn by Qt with anti-aliased text in the installed fonts
// (a menu, a side list, a page of proportional text, a taskbar with a clock).
// The made-up desktop of swf/video/screen_scene.h draws 1-bit glyphs over
// flat colours and packs about four times smaller than recorded frames do;
// these frames pack about as small as a recorded editor or browser window.
//
// Each frame is computed from its number alone: the page scrolls by three
// lines every 20 frames, a word is typed every frame, the caret blinks, the
// window is dragged over frames 60 to 69, and the clock ticks every 10
// frames. Needs a QGuiApplication (fonts); desktopTextFrame makes one on the
// offscreen platform when there is none. One thread at a time.
#pragma once

#include "swf/video/screen_scene.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kvbench {

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kv_bench";
    static char* argv[] = { name, nullptr };
    new QGuiApplication(argc, argv);
}

// A line of made-up prose, the same for the same number.
inline QString proseLine(uint32_t line, int words)
{
    static const char* const kWords[] = { "the", "recording", "window", "shows", "each", "frame", "of", "a",
        "movie", "with", "its", "pointer", "and", "sounds", "exported", "page", "player", "blocks", "picture",
        "export", "timeline", "object", "note", "button", "quality", "palette", "screen", "video", "stream",
        "project", "capture", "keyboard", "click", "narration", "zoom", "cursor", "layout", "settings" };
    constexpr uint32_t kCount = sizeof kWords / sizeof kWords[0];
    QString text;
    for (int w = 0; w < words; ++w) {
        if (w)
            text += ' ';
        QString word = kWords[kvtest::sceneHash(line, uint32_t(w)) % kCount];
        if (w == 0)
            word[0] = word[0].toUpper();
        text += word;
    }
    return text + '.';
}

// The desktop's background: a slanted gradient over the whole area.
inline void paintSky(QPainter& p, const QRect& area, const QColor& from, const QColor& to)
{
    QLinearGradient sky(0, 0, area.width() * 0.3, area.height());
    sky.setColorAt(0, from);
    sky.setColorAt(1, to);
    p.fillRect(area, sky);
}

// The picture's pixels into the canvas, as blue, green, red.
inline void copyToCanvas(const QImage& image, kvtest::ScreenCanvas& canvas)
{
    for (int y = 0; y < canvas.height; ++y) {
        const auto* in = reinterpret_cast<const uint8_t*>(image.constScanLine(y));
        uint8_t* out = &canvas.pixels[size_t(y) * size_t(canvas.width) * 3];
        for (int x = 0; x < canvas.width; ++x)
            std::memcpy(out + x * 3, in + x * 4, 3); // blue, green, red of 0xAARRGGBB
    }
}

// Frame n, 1920 × 1080 or any other size of the canvas, as blue, green, red.
inline void desktopTextFrame(kvtest::ScreenCanvas& canvas, int n)
{
    ensureGuiApplication();
    QImage image(canvas.width, canvas.height, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const int w = canvas.width, h = canvas.height;

        paintSky(p, image.rect(), QColor(32, 86, 140), QColor(120, 60, 110));

        // Taskbar with its clock.
        const int bar = 40;
        p.fillRect(0, h - bar, w, bar, QColor(36, 38, 44));
        QFont ui("DejaVu Sans", 10);
        p.setFont(ui);
        p.setPen(QColor(235, 235, 240));
        const char* const tasks[] = { "Files", "Editor - notes.txt", "Terminal", "Browser" };
        for (int i = 0; i < 4; ++i) {
            p.fillRect(
                8 + i * 180, h - bar + 5, 170, bar - 10, QColor(i == 1 ? 70 : 52, i == 1 ? 74 : 54, 84));
            p.drawText(QRect(16 + i * 180, h - bar, 160, bar), Qt::AlignVCenter, tasks[i]);
        }
        const int seconds = n / 10;
        p.drawText(QRect(w - 110, h - bar, 100, bar), Qt::AlignCenter,
            QString("10:%1:%2").arg(12 + seconds / 60).arg(seconds % 60, 2, 10, QChar('0')));

        // The document window, dragged over frames 60 to 69.
        const int moved = std::clamp(n % 100 - 60, 0, 10);
        const int wx = w / 12 + moved * 18, wy = h / 14 + moved * 9;
        const int ww = w * 3 / 4, wh = h * 3 / 4;
        p.fillRect(wx + 5, wy + 5, ww, wh, QColor(0, 0, 0, 70));
        p.fillRect(wx, wy, ww, wh, QColor(250, 250, 248));
        QLinearGradient title(0, wy, 0, wy + 32);
        title.setColorAt(0, QColor(72, 112, 170));
        title.setColorAt(1, QColor(44, 80, 134));
        p.fillRect(wx, wy, ww, 32, title);
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
        p.drawText(QRect(wx + 12, wy, ww - 24, 32), Qt::AlignVCenter, "notes.txt - Editor");
        p.setFont(ui);
        p.setPen(QColor(30, 30, 30));
        p.fillRect(wx, wy + 32, ww, 26, QColor(236, 236, 236));
        const char* const menu[] = { "File", "Edit", "View", "Insert", "Format", "Tools", "Help" };
        for (int i = 0; i < 7; ++i)
            p.drawText(QRect(wx + 12 + i * 64, wy + 32, 60, 26), Qt::AlignVCenter, menu[i]);

        // Side list with coloured icons.
        const int side = 240, top = wy + 58;
        p.fillRect(wx, top, side, wh - 58, QColor(232, 234, 240));
        for (int i = 0; i * 24 + 30 < wh - 58; ++i) {
            const uint32_t hue = kvtest::sceneHash(uint32_t(i), 7) % 360;
            p.setBrush(QColor::fromHsv(int(hue), 140, 210));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(wx + 12, top + 10 + i * 24, 16, 16), 3, 3);
            p.setPen(QColor(40, 40, 48));
            p.drawText(QRect(wx + 36, top + 8 + i * 24, side - 44, 20), Qt::AlignVCenter,
                QString("Chapter %1 - %2").arg(i + 1).arg(proseLine(uint32_t(500 + i), 2)));
        }

        // The page: scrolled by three lines every 20 frames, a word typed
        // into the last line every frame.
        QFont text("Liberation Serif", 13);
        p.setFont(text);
        const int lineHeight = 24, left = wx + side + 24, right = wx + ww - 24;
        const int first = n % 100 / 20 * 3;
        const int lines = (wh - 58 - 20) / lineHeight;
        p.setPen(QColor(24, 24, 24));
        for (int i = 0; i < lines - 1; ++i) {
            const uint32_t line = uint32_t(first + i);
            p.drawText(QRect(left, top + 10 + i * lineHeight, right - left, lineHeight), Qt::AlignVCenter,
                proseLine(line, 9 + int(kvtest::sceneHash(line, 3) % 6)));
        }
        const int typed = n % 20 + 1;
        const QString typing = proseLine(9999, typed);
        const QRect last(left, top + 10 + (lines - 1) * lineHeight, right - left, lineHeight);
        p.setPen(QColor(10, 10, 120));
        p.drawText(last, Qt::AlignVCenter, typing);
        if (n / 5 % 2 == 0) {
            const int caret = left + p.fontMetrics().horizontalAdvance(typing) + 1;
            p.fillRect(caret, last.top() + 3, 1, lineHeight - 6, Qt::black);
        }
    }
    copyToCanvas(image, canvas);
}

// How the terminal prints its lines: Coloured, a quarter of them green and a
// quarter yellow, so that every change of the terminal holds several hundred
// colours (each colour's anti-aliased edges bring about 200); Plain, all in
// its one text colour, as a build log or a listing: a change of the terminal
// alone then holds 256 colours or fewer, as most blocks of a recorded
// terminal do.
enum class TerminalText { Coloured, Plain };

// Frame n of work that never repeats, as a width × height picture in
// QImage::Format_RGB32: a terminal of 80 columns by 24 lines that prints a new line of text
// every frame (its whole page scrolls by one line), and a document window that moves 12 pixels
// right and 5 down every 10 frames, wrapping at the screen's edges, so that
// it comes back to a place only after several minutes and then beside
// another page of the terminal. No two frames, and no two changes, are
// alike. Makes a QGuiApplication when there is none, as desktopTextFrame.
inline QImage desktopTerminalImage(int w, int h, int n, TerminalText text = TerminalText::Coloured)
{
    ensureGuiApplication();
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        paintSky(p, image.rect(), QColor(40, 70, 120), QColor(90, 50, 100));

        // The document window, behind the terminal.
        const int step = n / 10;
        const int ww = w / 2, wh = h / 2;
        const int wx = (w / 3 + step * 12) % (w - ww), wy = (h / 3 + step * 5) % (h - wh - 40);
        p.fillRect(wx, wy, ww, wh, QColor(250, 250, 248));
        p.fillRect(wx, wy, ww, 30, QColor(60, 96, 150));
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
        p.drawText(QRect(wx + 12, wy, ww - 24, 30), Qt::AlignVCenter, "report.txt - Editor");
        p.setFont(QFont("Liberation Serif", 13));
        p.setPen(QColor(24, 24, 24));
        for (int i = 0; 40 + (i + 1) * 24 < wh; ++i)
            p.drawText(QRect(wx + 20, wy + 40 + i * 24, ww - 40, 24), Qt::AlignVCenter,
                proseLine(uint32_t(700 + i), 8 + int(kvtest::sceneHash(uint32_t(i), 5) % 5)));

        // The terminal, 80 columns by 24 lines: the newest line at the
        // bottom, numbered by frame.
        const int tx = 40, ty = 40, tw = 80 * 8 + 16, th = 36 + 24 * 17;
        p.fillRect(tx, ty, tw, th, QColor(24, 26, 30));
        p.fillRect(tx, ty, tw, 26, QColor(56, 58, 64));
        p.setPen(QColor(220, 220, 220));
        p.setFont(QFont("DejaVu Sans", 10));
        p.drawText(QRect(tx + 10, ty, tw - 20, 26), Qt::AlignVCenter, "Terminal - build");
        QFont mono("DejaVu Sans Mono", 10);
        p.setFont(mono);
        const int lineHeight = 17, lines = (th - 36) / lineHeight;
        for (int i = 0; i < lines; ++i) {
            const int line = n - lines + 1 + i;
            if (line < 0)
                continue;
            const uint32_t kind = text == TerminalText::Plain ? 2 : kvtest::sceneHash(uint32_t(line), 11) % 4;
            p.setPen(kind == 0  ? QColor(120, 200, 120)
                    : kind == 1 ? QColor(230, 200, 110)
                                : QColor(210, 210, 210));
            p.drawText(QRect(tx + 8, ty + 32 + i * lineHeight, tw - 16, lineHeight), Qt::AlignVCenter,
                QString("[%1/%2] ").arg(line + 1).arg(99999)
                    + proseLine(uint32_t(line) * 7 + 3, 4 + int(kvtest::sceneHash(uint32_t(line), 2) % 9)));
        }
        p.fillRect(0, h - 40, w, 40, QColor(36, 38, 44));
    }
    return image;
}

// The same frame on the canvas's size, as blue, green, red.
inline void desktopTerminalFrame(
    kvtest::ScreenCanvas& canvas, int n, TerminalText text = TerminalText::Coloured)
{
    copyToCanvas(desktopTerminalImage(canvas.width, canvas.height, n, text), canvas);
}

} // namespace kvbench
