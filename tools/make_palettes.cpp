// Writes the palette files of the program folder's "images" folder, each the
// 768 bytes of a 256-colour table (red, green, blue per entry):
//   windows_standard.act      the built-in "windows" table
//   grayscale.act             256 grey levels, black first
//   windows_xp.act, windows_xp_olive_green.act, windows_xp_silver.act
//                             our own themed tables: the 216-colour cube over
//                             the levels 0, 51, ..., 255, then a ramp of 40
//                             shades of the theme's colour from dark to light.
// Usage: make_palettes <output folder>
#include "core/imaging/act_palette.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using kv::ActPalette;

ActPalette themed(int r, int g, int b)
{
    ActPalette p {};
    int i = 0;
    for (int rr = 0; rr < 6; ++rr)
        for (int gg = 0; gg < 6; ++gg)
            for (int bb = 0; bb < 6; ++bb, ++i) {
                p[i * 3 + 0] = uint8_t(rr * 51);
                p[i * 3 + 1] = uint8_t(gg * 51);
                p[i * 3 + 2] = uint8_t(bb * 51);
            }
    for (int k = 0; k < 40; ++k, ++i) {
        // From a quarter of the theme colour up to a near-white tint of it.
        double t = k / 39.0;
        auto mix = [t](int c) {
            double dark = c * 0.25, light = 255 - (255 - c) * 0.15;
            return uint8_t(dark + (light - dark) * t + 0.5);
        };
        p[i * 3 + 0] = mix(r);
        p[i * 3 + 1] = mix(g);
        p[i * 3 + 2] = mix(b);
    }
    return p;
}

ActPalette grayscale()
{
    ActPalette p {};
    for (int i = 0; i < 256; ++i)
        p[i * 3 + 0] = p[i * 3 + 1] = p[i * 3 + 2] = uint8_t(i);
    return p;
}

bool write(const std::filesystem::path& path, const ActPalette& p)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_palettes <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = write(dir / "windows_standard.act", kv::builtin_palette_windows())
        && write(dir / "grayscale.act", grayscale()) && write(dir / "windows_xp.act", themed(0, 84, 227))
        && write(dir / "windows_xp_olive_green.act", themed(118, 138, 72))
        && write(dir / "windows_xp_silver.act", themed(165, 168, 196));
    if (!ok) {
        std::fprintf(stderr, "make_palettes: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
