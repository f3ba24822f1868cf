// The TGA pictures the generators write: image type 2, 32 bits with 8 alpha
// bits, top-down rows of blue, green, red and alpha.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

inline std::vector<uint8_t> EncodeTga32(const QImage& image)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = uint8_t(image.width()), out[13] = uint8_t(image.width() >> 8);
    out[14] = uint8_t(image.height()), out[15] = uint8_t(image.height() >> 8);
    out[16] = 32;
    out[17] = 0x28;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            out.insert(
                out.end(), { uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), uint8_t(qAlpha(c)) });
        }
    return out;
}
