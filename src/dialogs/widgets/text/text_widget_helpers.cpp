/*
 * Converts colours and fonts between the objects' stored values and Qt's classes, and draws the
 * icons for the alignment buttons. Each function works from its arguments alone. A trip from
 * LogFont to QFont and back is not exact, since weights end up as 400 or 700 and heights as
 * negative numbers.
 */
#include "dialogs/widgets/text/text_widget_helpers.h"

#include "dialogs/text/text_format_values.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

QColor qColourOf(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

uint32_t bgrOf(const QColor& c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

QFont qFontOf(const LogFont& lf)
{
    QFont font(QString::fromStdString(lf.faceName()));
    // The sign of lfHeight is dropped, so -20 and 20 both give 20 pixels; a height of 0 becomes
    // 16.
    font.setPixelSize(std::max(1, std::abs(lf.lfHeight == 0 ? 16 : lf.lfHeight)));
    font.setWeight(lf.lfWeight > 400 ? QFont::Bold : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

LogFont logFontOf(const QFont& font, const LogFont& base)
{
    // Fields that are not set below keep the values of base.
    LogFont lf = base;
    const int pixels
        = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * kScreenDpi / 72.0));
    // A QFont sized in points has no pixel size (-1), so its points are converted: at 96 dpi, 12
    // points would give 16 pixels, stored as -16.
    lf.lfHeight = -pixels;
    lf.lfWidth = 0;
    lf.lfWeight = font.bold() ? 700 : 400;
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.setFaceName(font.family().toStdString());
    return lf;
}

QIcon alignPicture(int align)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 2));
    const int widths[] = { 14, 9, 14, 9 };
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = align == 0 ? 3 : align == 1 ? 10 - w / 2 : 17 - w;
        p.drawLine(x, 4 + 4 * i, x + w, 4 + 4 * i);
    }
    return QIcon(pixmap);
}

} // namespace kv
