// A test picture and its JPEG form made by cjpeg (quality 95, no chroma
// subsampling), for checking JPEG bitmaps against their source.
#pragma once

#include "support/run_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kvtest {

struct JpegSource {
    static constexpr int kWidth = 160, kHeight = 120;
    std::vector<uint8_t> rgb; // the picture, RGB rows
    std::vector<uint8_t> jpeg; // empty when cjpeg failed (a test failure is added)
};

// Smooth gradients and a box with hard edges.
inline JpegSource MakeJpegSource(const std::filesystem::path& dir)
{
    JpegSource s;
    const int w = JpegSource::kWidth, h = JpegSource::kHeight;
    s.rgb.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &s.rgb[(size_t(y) * w + x) * 3];
            const bool box = x > 40 && x < 100 && y > 30 && y < 80;
            p[0] = box ? 230 : uint8_t(x * 255 / w);
            p[1] = box ? 200 : uint8_t(y * 255 / h);
            p[2] = uint8_t(128 + 100 * std::sin((x + y) / 15.0));
        }
    const auto ppm = dir / "source.ppm", jpg = dir / "source.jpg";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        out.write(reinterpret_cast<const char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
    }
    const auto made
        = runProcess({ "cjpeg", "-quality", "95", "-sample", "1x1", "-outfile", jpg.string(), ppm.string() });
    if (!made.ok()) {
        ADD_FAILURE() << "cjpeg: " << made.err;
        return s;
    }
    std::ifstream in(jpg, std::ios::binary);
    s.jpeg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return s;
}

// Peak signal-to-noise ratio of two equally long byte pictures, in dB.
inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace kvtest
