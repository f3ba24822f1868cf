/*
 * Turns decoded surfaces into plain byte vectors and measures how far two of them differ, so tests
 * can hold the library's pixels against another decoder's. rgbaOf reads the rows directly and
 * rgbOf drops the alpha for decoders that give none. Inputs of unequal size get the worst score,
 * so a wrong size fails a limit check instead of reading past an end.
 */
#include "image_checks.h"
#include "support/test_paths.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kvtest {

std::filesystem::path imageFixture(const std::string& name)
{
    return std::filesystem::path(KV_TEST_DATA_DIR) / "images" / name;
}

std::vector<uint8_t> rgbaOf(const kv::Surface& s)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(s.width()) * s.height() * 4);
    const bool bgr = s.depth() == 24 && s.red_mask() == 0xFF0000;
    for (int y = 0; y < s.height(); ++y) {
        const uint8_t* p = s.row(y);
        for (int x = 0; x < s.width(); ++x) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            if (s.depth() == 8) {
                // An index past the end of the palette comes out as opaque black, so a short table
                // is not overrun. Entries are taken to be 3 bytes.
                if (p[x] < s.palette_count()) {
                    const uint8_t* e = s.palette() + p[x] * 3;
                    r = e[0], g = e[1], b = e[2];
                }
            } else {
                const uint8_t* q = p + x * s.bytesPerPixel();
                r = bgr ? q[2] : q[0];
                g = q[1];
                b = bgr ? q[0] : q[2];
                if (s.depth() == 32)
                    a = q[3];
            }
            out.insert(out.end(), { r, g, b, a });
        }
    }
    return out;
}

std::vector<uint8_t> rgbOf(std::span<const uint8_t> rgba)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.insert(out.end(), { rgba[i], rgba[i + 1], rgba[i + 2] });
    return out;
}

double psnr(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    // Zero is far below any useful threshold, so a mismatch in size cannot pass as a good match.
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Equal pictures would divide by zero below; infinity passes any lower limit.
    if (sum == 0)
        return std::numeric_limits<double>::infinity();
    // If each byte is off by 1, sum equals the size and the result is 10 * log10(65025), about
    // 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

int maxDifference(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    // Bytes differ by 255 at most, so 256 stands for pictures that cannot be compared.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

kv::ScreenPixelFormat screenFormat(int depth, uint32_t rm, uint32_t gm, uint32_t bm)
{
    kv::ScreenPixelFormat f;
    f.depth = depth;
    kv::set_screen_pixel_masks(f, rm, gm, bm);
    return f;
}

} // namespace kvtest
