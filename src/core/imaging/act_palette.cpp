/*
 * Holds one table of 256 colours for the whole process and lets callers read, replace, load and
 * save it. Replacing the whole table goes through act_palette_set(), while loading and setting one
 * entry take the same lock themselves. Readers work on the copy that act_palette_current() gives
 * them. The lock is not recursive, so code that holds it must call neither of these two functions.
 */
#include "core/imaging/act_palette.h"

#include "core/imaging/file_bytes.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>

namespace kv {

namespace {

// One 0xRRGGBB value per palette index. A colour does not identify one index: 0x808080 stands at
// both 7 and 248.
constexpr uint32_t kWindows[256] = {
    0x000000,
    0x800000,
    0x008000,
    0x808000,
    0x000080,
    0x800080,
    0x008080,
    0x808080,
    0xC0C0C0,
    0xA6CAF0,
    0x2A3FAA,
    0x2A3FFF,
    0x2A5F00,
    0x2A5F55,
    0x2A5FAA,
    0x2A5FFF,
    0x2A7F00,
    0x2A7F55,
    0x2A7FAA,
    0x2A7FFF,
    0x2A9F00,
    0x2A9F55,
    0x2A9FAA,
    0x2A9FFF,
    0x2ABF00,
    0x2ABF55,
    0x2ABFAA,
    0x2ABFFF,
    0x2ADF00,
    0x2ADF55,
    0x2ADFAA,
    0x2ADFFF,
    0x2AFF00,
    0x2AFF55,
    0x2AFFAA,
    0x2AFFFF,
    0x550000,
    0x550055,
    0x5500AA,
    0x5500FF,
    0x551F00,
    0x551F55,
    0x551FAA,
    0x551FFF,
    0x553F00,
    0x553F55,
    0x553FAA,
    0x553FFF,
    0x555F00,
    0x555F55,
    0x555FAA,
    0x555FFF,
    0x557F00,
    0x557F55,
    0x557FAA,
    0x557FFF,
    0x559F00,
    0x559F55,
    0x559FAA,
    0x559FFF,
    0x55BF00,
    0x55BF55,
    0x55BFAA,
    0x55BFFF,
    0x55DF00,
    0x55DF55,
    0x55DFAA,
    0x55DFFF,
    0x55FF00,
    0x55FF55,
    0x55FFAA,
    0x55FFFF,
    0x7F0000,
    0x7F0055,
    0x7F00AA,
    0x7F00FF,
    0x7F1F00,
    0x7F1F55,
    0x7F1FAA,
    0x7F1FFF,
    0x7F3F00,
    0x7F3F55,
    0x7F3FAA,
    0x7F3FFF,
    0x7F5F00,
    0x7F5F55,
    0x7F5FAA,
    0x7F5FFF,
    0x7F7F00,
    0x7F7F55,
    0x7F7FAA,
    0x7F7FFF,
    0x7F9F00,
    0x7F9F55,
    0x7F9FAA,
    0x7F9FFF,
    0x7FBF00,
    0x7FBF55,
    0x7FBFAA,
    0x7FBFFF,
    0x7FDF00,
    0x7FDF55,
    0x7FDFAA,
    0x7FDFFF,
    0x7FFF00,
    0x7FFF55,
    0x7FFFAA,
    0x7FFFFF,
    0xAA0000,
    0xAA0055,
    0xAA00AA,
    0xAA00FF,
    0xAA1F00,
    0xAA1F55,
    0xAA1FAA,
    0xAA1FFF,
    0xAA3F00,
    0xAA3F55,
    0xAA3FAA,
    0xAA3FFF,
    0xAA5F00,
    0xAA5F55,
    0xAA5FAA,
    0xAA5FFF,
    0xAA7F00,
    0xAA7F55,
    0xAA7FAA,
    0xAA7FFF,
    0xAA9F00,
    0xAA9F55,
    0xAA9FAA,
    0xAA9FFF,
    0xAABF00,
    0xAABF55,
    0xAABFAA,
    0xAABFFF,
    0xAADF00,
    0xAADF55,
    0xAADFAA,
    0xAADFFF,
    0xAAFF00,
    0xAAFF55,
    0xAAFFAA,
    0xAAFFFF,
    0xD40000,
    0xD40055,
    0xD400AA,
    0xD400FF,
    0xD41F00,
    0xD41F55,
    0xD41FAA,
    0xD41FFF,
    0xD43F00,
    0xD43F55,
    0xD43FAA,
    0xD43FFF,
    0xD45F00,
    0xD45F55,
    0xD45FAA,
    0xD45FFF,
    0xD47F00,
    0xD47F55,
    0xD47FAA,
    0xD47FFF,
    0xD49F00,
    0xD49F55,
    0xD49FAA,
    0xD49FFF,
    0xD4BF00,
    0xD4BF55,
    0xD4BFAA,
    0xD4BFFF,
    0xD4DF00,
    0xD4DF55,
    0xD4DFAA,
    0xD4DFFF,
    0xD4FF00,
    0xD4FF55,
    0xD4FFAA,
    0xD4FFFF,
    0xFF0055,
    0xFF00AA,
    0xFF1F00,
    0xFF1F55,
    0xFF1FAA,
    0xFF1FFF,
    0xFF3F00,
    0xFF3F55,
    0xFF3FAA,
    0xFF3FFF,
    0xFF5F00,
    0xFF5F55,
    0xFF5FAA,
    0xFF5FFF,
    0xFF7F00,
    0xFF7F55,
    0xFF7FAA,
    0xFF7FFF,
    0xFF9F00,
    0xFF9F55,
    0xFF9FAA,
    0xFF9FFF,
    0xFFBF00,
    0xFFBF55,
    0xFFBFAA,
    0xFFBFFF,
    0xFFDF00,
    0xFFDF55,
    0xFFDFAA,
    0xFFDFFF,
    0xFFFF55,
    0xFFFFAA,
    0xCCCCFF,
    0xFFCCFF,
    0x33FFFF,
    0x66FFFF,
    0x99FFFF,
    0xCCFFFF,
    0x007F00,
    0x007F55,
    0x007FAA,
    0x007FFF,
    0x009F00,
    0x009F55,
    0x009FAA,
    0x009FFF,
    0x00BF00,
    0x00BF55,
    0x00BFAA,
    0x00BFFF,
    0x00DF00,
    0x00DF55,
    0x00DFAA,
    0x00DFFF,
    0x00FF55,
    0x00FFAA,
    0x2A0000,
    0x2A0055,
    0x2A00AA,
    0x2A00FF,
    0x2A1F00,
    0x2A1F55,
    0x2A1FAA,
    0x2A1FFF,
    0x2A3F00,
    0x2A3F55,
    0xFFFBF0,
    0xA0A0A4,
    0x808080,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
    0x0000FF,
    0xFF00FF,
    0x00FFFF,
    0xFFFFFF,
};

ActPalette makeWindows()
{
    ActPalette p {};
    for (int i = 0; i < 256; ++i) {
        // Each cast keeps the low 8 bits after the shift. Entry 9, 0xA6CAF0, fills bytes 27 to 29
        // with 166, 202 and 240.
        p[i * 3 + 0] = uint8_t(kWindows[i] >> 16);
        p[i * 3 + 1] = uint8_t(kWindows[i] >> 8);
        p[i * 3 + 2] = uint8_t(kWindows[i]);
    }
    return p;
}

// Fills entries 0 to 214 from a colour cube and 215 to 254 from four ramps of ten: red, green,
// blue and grey.
ActPalette makeMac()
{
    ActPalette p {};
    // The levels fall in steps of 51, so entry 0 is white. Blue changes fastest: r 0, g 1, b 2
    // gives entry 8 with 255, 204, 153.
    const uint8_t cube[6] = { 255, 204, 153, 102, 51, 0 };
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                // The cube has 216 combinations and the last is black, which entry 255 supplies
                // instead. Leaving only the inner loop is enough, as i reaches 215 just at that
                // last combination.
                if (i == 215)
                    break;
                p[i * 3 + 0] = cube[r], p[i * 3 + 1] = cube[g], p[i * 3 + 2] = cube[b];
                ++i;
            }
    // The multiples of 17 between 0 and 255 that are not cube levels, so no ramp repeats a cube
    // colour.
    const uint8_t ramp[10] = { 238, 221, 187, 170, 136, 119, 85, 68, 34, 17 };
    for (int k = 0; k < 10; ++k) {
        // The red, green and blue ramps write one channel each; the other two stay 0 from the
        // initialiser.
        p[(215 + k) * 3 + 0] = ramp[k];
        p[(225 + k) * 3 + 1] = ramp[k];
        p[(235 + k) * 3 + 2] = ramp[k];
        p[(245 + k) * 3 + 0] = p[(245 + k) * 3 + 1] = p[(245 + k) * 3 + 2] = ramp[k];
    }
    return p; // entry 255 stays black
}

// A static inside a function is built on first use, so the lock is ready even for a caller that
// runs during static initialisation.
std::mutex& paletteLock()
{
    static std::mutex m;
    return m;
}

// Hands out a reference to the shared table, so a caller must hold paletteLock() for as long as it
// uses it. The first call fills the table, so reads before act_palette_init() already find the
// "windows" colours.
ActPalette& current()
{
    static ActPalette p = makeWindows();
    return p;
}

} // namespace

const ActPalette& builtin_palette_windows()
{
    // Built once, even when threads race for the first call, and not changed afterwards, so
    // reading it needs no lock.
    static const ActPalette p = makeWindows();
    return p;
}

const ActPalette& builtin_palette_mac()
{
    static const ActPalette p = makeMac();
    return p;
}

int act_palette_init()
{
    act_palette_set(builtin_palette_windows());
    return 1;
}

// Releases no memory, the table being a static, so the palette can still be read afterwards.
void act_palette_free()
{
    act_palette_set(builtin_palette_windows());
}

ActPalette act_palette_parse(std::span<const uint8_t> bytes, const ActPalette& base)
{
    ActPalette p = base;
    // The copy works in bytes, not entries: a 4-byte file replaces entry 0 and only the red of
    // entry 1.
    std::copy_n(bytes.begin(), std::min(bytes.size(), p.size()), p.begin());
    return p;
}

int act_palette_load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    uint8_t buffer[768];
    in.read(reinterpret_cast<char*>(buffer), sizeof buffer);
    // A short file puts the stream in a failed state, but gcount() still tells how much arrived.
    // An empty file gives 0, changes nothing and still counts as loaded.
    const size_t got = size_t(in.gcount());
    // Taken after the file has been read, so a slow disk holds up no reader. It spans both uses of
    // current(), so no change by another thread is lost between them.
    std::lock_guard lock(paletteLock());
    current() = act_palette_parse({ buffer, got }, current());
    return 1;
}

int act_palette_save(const std::filesystem::path& path)
{
    // Saving from a copy keeps the lock free while the file is written.
    const ActPalette p = act_palette_current();
    return write_file_atomically(path, p) ? 1 : 0;
}

ActPalette act_palette_select(std::string_view name)
{
    // The fixed names win over files, so a file called mac has to be given as a path such as
    // ./mac.
    if (name == "windows")
        act_palette_set(builtin_palette_windows());
    else if (name == "mac")
        act_palette_set(builtin_palette_mac());
    else if (!name.empty() && name != "current")
        act_palette_load(std::filesystem::path(std::string(name)));
    // Takes the lock anew, so a palette that another thread sets in between is the one returned.
    return act_palette_current();
}

ActPalette act_palette_current()
{
    std::lock_guard lock(paletteLock());
    return current();
}

void act_palette_set(const ActPalette& palette)
{
    std::lock_guard lock(paletteLock());
    current() = palette;
}

void act_palette_set_entry(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index < 0 || index > 255)
        return;
    // One lock for all three bytes keeps readers from seeing a half-changed colour.
    std::lock_guard lock(paletteLock());
    current()[size_t(index) * 3 + 0] = red;
    current()[size_t(index) * 3 + 1] = green;
    current()[size_t(index) * 3 + 2] = blue;
}

} // namespace kv
