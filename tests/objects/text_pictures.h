// Pictures of text-bearing objects for the tests: what the editor draws
// through the renderer, and measures to compare it with the browser player's
// picture of the exported movie (ink boxes of the text lines, PSNR).
#pragma once

#include "core/render/art2d.h"
#include "objects/shap.h"
#include "platform/canvas.h"
#include "platform/dib.h"

#include <QImage>

#include <cmath>
#include <optional>
#include <vector>

namespace kvtest {

// The object drawn by the editor at the zoom from the view origin (0, 0) on
// a white picture of the size.
inline QImage EditorPicture(kv::Shap& object, kv::Size size, int zoom = 100)
{
    auto dib = kv::Dib::create(size.cx, size.cy, 24);
    std::fill(dib->bits(), dib->bits() + dib->sizeBytes(), uint8_t(0xFF));
    kv::CArt2D renderer;
    renderer.Attach(nullptr, dib->bits(), size.cx, size.cy, dib->stride());
    kv::CArt2D* previous = kv::CArt2D::Current();
    kv::CArt2D::SetCurrent(&renderer);
    kv::Canvas canvas(*dib);
    object.Draw(canvas, 0, 0, zoom, kv::DRAW_FULL, object.startTime);
    kv::CArt2D::SetCurrent(previous);
    renderer.Detach();
    QImage out(size.cx, size.cy, QImage::Format_RGB32);
    for (int y = 0; y < size.cy; ++y) {
        const uint8_t* row = dib->scanLine(y);
        for (int x = 0; x < size.cx; ++x)
            out.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return out;
}

// True where a pixel differs clearly from the background colour.
inline bool IsInk(QRgb pixel, QRgb background)
{
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
        + std::abs(qBlue(pixel) - qBlue(background))
        > 3 * 96;
}

// The ink box of each text line in the area, the lines being bands of the
// line height from the area's top; bands without ink are left out.
inline std::vector<kv::Rect> InkLines(
    const QImage& image, const kv::Rect& area, int lineHeight, QRgb background)
{
    std::vector<kv::Rect> lines;
    for (int top = area.top; top < area.bottom; top += lineHeight) {
        std::optional<kv::Rect> box;
        for (int y = top; y < std::min(top + lineHeight, area.bottom); ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (!IsInk(image.pixel(x, y), background))
                    continue;
                if (!box)
                    box = kv::Rect { x, y, x + 1, y + 1 };
                box->left = std::min(box->left, x);
                box->right = std::max(box->right, x + 1);
                box->top = std::min(box->top, y);
                box->bottom = std::max(box->bottom, y + 1);
            }
        if (box)
            lines.push_back(*box);
    }
    return lines;
}

// The ink box within the area; empty when there is no ink.
inline kv::Rect InkBox(const QImage& image, const kv::Rect& area, QRgb background)
{
    std::optional<kv::Rect> box;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (!IsInk(image.pixel(x, y), background))
                continue;
            if (!box)
                box = kv::Rect { x, y, x + 1, y + 1 };
            box->left = std::min(box->left, x);
            box->right = std::max(box->right, x + 1);
            box->top = std::min(box->top, y);
            box->bottom = std::max(box->bottom, y + 1);
        }
    return box.value_or(kv::Rect {});
}

// The other picture's ink box of each line of `lines` (in `area`): each line
// gets the rows up to halfway to its neighbours.
inline std::vector<kv::Rect> InkAtLines(
    const QImage& image, const std::vector<kv::Rect>& lines, const kv::Rect& area, QRgb background)
{
    std::vector<kv::Rect> boxes;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int top = i == 0 ? area.top : (lines[i - 1].bottom + lines[i].top) / 2;
        const int bottom = i + 1 == lines.size() ? area.bottom : (lines[i].bottom + lines[i + 1].top + 1) / 2;
        boxes.push_back(InkBox(image, { area.left, top, area.right, bottom }, background));
    }
    return boxes;
}

// Peak signal-to-noise ratio of the two pictures over the area, in dB
// (100 for identical pictures).
inline double Psnr(const QImage& a, const QImage& b, const kv::Rect& area)
{
    double sum = 0;
    size_t n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q) }) {
                sum += double(d) * d;
                ++n;
            }
        }
    if (n == 0 || sum == 0)
        return 100;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

} // namespace kvtest
