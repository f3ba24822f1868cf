// Writes the mouse data of the program folder:
//   mouse/<name>.png      the pointer library's pictures, drawn here
//   mouse/arrow.dat       the library's list with each picture's hotspot
//   sound/<name>.wav      click and key sounds, synthesised here (22050 Hz,
//                         16-bit mono)
//   sound/ssc.dat         three sound schemes naming those sounds
//   defclick.wav, defkey.wav   the default click and key sounds
// Usage: make_mouse_data <output folder>
#include "dialogs/mouse_sheet/pointer_library.h"
#include "dialogs/mouse_sheet/sound_lists.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Draws the pointer pictures and computes the sounds in memory, then writes them out with the two
// list files that name them. The pointer table drives both Draw and the records in arrow.dat, so
// picture and hotspot come from the same row. Sounds pass from Tone to WriteWave as 16-bit samples
// at 22050 Hz, a rate both functions state for themselves and must agree on. Failed writes are
// gathered in one flag, so one failure does not stop the rest but still makes the exit code 1.
struct Pointer {
    const char* name;
    int hotspotX;
    int hotspotY;
    QColor fill;
    QColor outline;
    int kind; // 0 arrow, 1 large arrow, 2 cross-hair, 3 ring
};

const Pointer kPointers[] = {
    { "arrow_white.png", 1, 1, QColor(255, 255, 255), QColor(0, 0, 0), 0 },
    { "arrow_yellow.png", 1, 1, QColor(255, 214, 10), QColor(40, 30, 0), 0 },
    { "arrow_large.png", 2, 2, QColor(30, 120, 230), QColor(255, 255, 255), 1 },
    { "crosshair_red.png", 16, 16, QColor(230, 20, 20), QColor(255, 255, 255), 2 },
    { "ring_green.png", 16, 16, QColor(20, 200, 90, 200), QColor(0, 60, 20), 3 },
};

// The tip is the origin, so moving the path by the hotspot puts the tip exactly on it. At scale 2
// the arrow is 40 high and with the hotspot at 2 ends at 42, which is why kind 1 needs the
// 48-pixel picture.
QPainterPath Arrow(double scale)
{
    QPainterPath p;
    const QPointF points[] = { { 0, 0 }, { 0, 17 }, { 4, 13 }, { 7, 20 }, { 10, 19 }, { 7, 12 }, { 12, 12 } };
    p.moveTo(points[0] * scale);
    for (size_t i = 1; i < std::size(points); ++i)
        p.lineTo(points[i] * scale);
    p.closeSubpath();
    return p;
}

QImage Draw(const Pointer& pointer)
{
    const int side = pointer.kind == 1 ? 48 : 32;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pointer.outline, 1.2));
    painter.setBrush(pointer.fill);
    switch (pointer.kind) {
    case 0:
        painter.drawPath(Arrow(1.0).translated(pointer.hotspotX, pointer.hotspotY));
        break;
    case 1:
        painter.drawPath(Arrow(2.0).translated(pointer.hotspotX, pointer.hotspotY));
        break;
    case 2:
        // The cross is drawn twice: a 4-wide outline first, then a 2-wide line in the fill colour,
        // a pixel shorter at each end, so the outline shows all round. In the other order the
        // outline would cover the fill.
        painter.setPen(QPen(pointer.outline, 4));
        painter.drawLine(16, 2, 16, 30);
        painter.drawLine(2, 16, 30, 16);
        painter.setPen(QPen(pointer.fill, 2));
        painter.drawLine(16, 3, 16, 29);
        painter.drawLine(3, 16, 29, 16);
        break;
    default:
        painter.setPen(QPen(pointer.outline, 2));
        painter.drawEllipse(QPointF(16, 16), 12, 12);
        painter.setPen(Qt::NoPen);
        // Lays the same brush over the first disc again, so a translucent fill gets denser here:
        // alpha 200 twice gives about 243.
        painter.drawEllipse(QPointF(16, 16), 10, 10);
        break;
    }
    return image;
}

// A short percussive sound: a decaying tone with a little of a second tone,
// shaped so that each sound is told apart from the others.
std::vector<int16_t> Tone(double ms, double freq, double freq2, double decay)
{
    constexpr double kRate = 22050;
    // For example, 60 ms gives 22050 * 60 / 1000 = 1323 samples.
    const size_t count = size_t(kRate * ms / 1000);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // The first 20 samples, about 0.9 ms, ramp up from silence so the sound does not start
        // with a jump. The decay is per second: 90 over 60 ms leaves exp(-5.4), under half a
        // percent, at the end.
        const double envelope = std::exp(-t * decay) * std::min(1.0, double(i) / 20);
        const double v = 0.8 * std::sin(2 * M_PI * freq * t) + 0.2 * std::sin(2 * M_PI * freq2 * t);
        // The tone weights add up to 1 and the envelope stays within 1, so samples keep within
        // ±24000 and fit 16 bits.
        samples[i] = int16_t(std::lround(v * envelope * 24000));
    }
    return samples;
}

bool WriteWave(const fs::path& path, const std::vector<int16_t>& samples)
{
    // Bytes are put out lowest first by shifting, as WAV requires, whatever the byte order of the
    // machine.
    auto u32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [](std::string& out, uint16_t v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    std::string out = "RIFF";
    // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data header, then the samples.
    u32(out, 36 + dataSize);
    out += "WAVEfmt ";
    u32(out, 16);
    u16(out, 1); // PCM
    u16(out, 1); // mono
    u32(out, 22050);
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together with the sample format.
    u32(out, 22050 * 2);
    u16(out, 2);
    u16(out, 16);
    out += "data";
    u32(out, dataSize);
    for (int16_t s : samples)
        u16(out, uint16_t(s));
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file);
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_mouse_data <output folder>\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The folders come first because an output stream does not create missing ones.
    fs::create_directories(out / "mouse");
    fs::create_directories(out / "sound");
    bool ok = true;

    std::vector<kv::PointerRecord> records;
    for (const Pointer& pointer : kPointers) {
        // The &= still runs its right side after an earlier failure, so each picture is attempted.
        ok &= Draw(pointer).save(QString::fromStdString((out / "mouse" / pointer.name).string()), "PNG");
        records.push_back({ pointer.name, pointer.hotspotX, pointer.hotspotY });
    }
    ok &= WriteBytes(out / "mouse" / "arrow.dat", kv::WritePointerRecords(records));

    struct Sound {
        const char* name;
        std::vector<int16_t> samples;
    };
    const Sound sounds[] = {
        { "click_soft.wav", Tone(60, 1400, 2900, 90) },
        { "click_double.wav", Tone(70, 1800, 3700, 80) },
        { "click_bright.wav", Tone(45, 3200, 6100, 140) },
        { "key_tap.wav", Tone(50, 700, 1500, 120) },
        { "key_type.wav", Tone(40, 420, 2300, 160) },
    };
    for (const Sound& s : sounds)
        ok &= WriteWave(out / "sound" / s.name, s.samples);
    // Schemes refer to sounds by file name, and nothing here checks them against the table above,
    // so a rename must be made in both.
    ok &= WriteBytes(out / "sound" / "ssc.dat",
        kv::WriteSoundSchemes({
            { "click_soft.wav", "click_double.wav", "key_tap.wav", "Soft" },
            { "click_bright.wav", "click_bright.wav", "key_type.wav", "Bright" },
            { "click_soft.wav", "click_soft.wav", "", "Clicks only" },
        }));
    ok &= WriteWave(out / "defclick.wav", Tone(55, 2200, 4400, 100));
    ok &= WriteWave(out / "defkey.wav", Tone(45, 600, 1900, 130));
    if (!ok) {
        std::fprintf(stderr, "make_mouse_data: could not write into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
