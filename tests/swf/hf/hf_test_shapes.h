// Helpers of the tests that play stage movies: a solid rectangle definition
// and object, the share of a screenshot in one colour, and the pair of
// movies (short, and long enough to be split) each test plays.
#pragma once

#include "support/swf_reader.h"
#include "swf/hf/hf_object.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_matrix.h"
#include "swf/swf_rect.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace kvtest {

// Stage size of the played movies, in pixels, and the colours they show.
constexpr int kPlayerWidth = 200;
constexpr int kPlayerHeight = 100;
enum PlayerColour : uint32_t {
    kRed = 0xFF0000,
    kGreen = 0x00FF00,
    kBlue = 0x0000FF,
    kYellow = 0xFFFF00,
    kMagenta = 0xFF00FF,
};

// A DefineShape of one rectangle from (0, 0) to (width, height) twips,
// filled with a solid 0xRRGGBB colour and without outline.
class SolidRectangle : public kv::FDT {
public:
    SolidRectangle(uint32_t rgb, int32_t width, int32_t height)
        : FDT(kv::NextCharacterId())
        , m_rgb(rgb)
        , m_width(width)
        , m_height(height)
    {
    }
    uint16_t TagCode() const override { return 2; }
    void Write(kv::SWFStream& s) const override
    {
        const int32_t w = m_width, h = m_height;
        kv::SWFStream body;
        body.WriteWord(m_characterId);
        kv::SWFRect(0, 0, w, h).Write(body);
        body.WriteByte(1); // one fill style: solid
        body.WriteByte(0);
        body.WriteByte(m_rgb >> 16);
        body.WriteByte(m_rgb >> 8);
        body.WriteByte(m_rgb);
        body.WriteByte(0); // no line styles
        body.WriteBits(1, 4); // fill bits
        body.WriteBits(0, 4); // line bits
        body.WriteBits(0b000101, 6); // style change: fill 1 and move
        body.WriteBits(1, 5);
        body.WriteBits(0, 1);
        body.WriteBits(0, 1);
        body.WriteBits(1, 1); // fill style 1
        const int bits = std::max(kv::SWFMatrix::PairBits(w, h), 2);
        const int32_t edges[4][2] = { { w, 0 }, { 0, h }, { -w, 0 }, { 0, -h } };
        for (const auto& edge : edges) {
            body.WriteBits(0b11, 2); // straight edge
            body.WriteBits(uint32_t(bits - 2), 4);
            body.WriteBits(0, 1); // horizontal or vertical
            body.WriteBits(edge[0] == 0 ? 1 : 0, 1);
            body.WriteBits(uint32_t(edge[0] == 0 ? edge[1] : edge[0]), bits);
        }
        body.WriteBits(0, 6); // end
        body.FlushBits();
        WriteRecord(s, TagCode(), body);
    }

private:
    uint32_t m_rgb;
    int32_t m_width;
    int32_t m_height;
};

// A solid rectangle as a high-level object, its top left corner at (x, y)
// twips.
class RectangleObject : public kv::HFObject {
public:
    RectangleObject(uint32_t rgb, int32_t x, int32_t y, int32_t width, int32_t height)
        : m_rgb(rgb)
        , m_width(width)
        , m_height(height)
        , m_matrix(false, 0, 0, false, 0, 0, x, y)
    {
    }
    void AddToFrame(kv::HFStageFrame& frame, kv::HFStage& stage) override
    {
        if (!defined) {
            auto tag = std::make_unique<SolidRectangle>(m_rgb, m_width, m_height);
            characterId = tag->CharacterId();
            frame.AddTag(std::move(tag));
            defined = true;
        }
        if (!defineOnly)
            Place(frame, stage);
    }
    bool HasMatrix() const override { return true; }
    std::optional<kv::SWFMatrix> GetMatrix() const override { return m_matrix; }

private:
    uint32_t m_rgb;
    int32_t m_width;
    int32_t m_height;
    kv::SWFMatrix m_matrix;
};

// Share of the picture (or of the part inside `area`) in the 0xRRGGBB
// colour, 0..1.
inline double ShareOf(const QImage& shot, uint32_t rgb, QRect area = {})
{
    if (area.isNull())
        area = shot.rect();
    area = area.intersected(shot.rect());
    if (area.isEmpty())
        return 0;
    const QRgb wanted = qRgb(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    int hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            hits += shot.pixel(x, y) == wanted;
    return double(hits) / (area.width() * area.height());
}

// Writes a short movie (`shortFrames` frames, target frame 3) and one long
// enough to be split into clips (16000 frames, target 12345) into `dir` with
// write(path, frames, target), reads each back and hands it to
// check(path, frames).
template <class Write, class Check>
void ForShortAndSplitMovies(const std::filesystem::path& dir, uint32_t shortFrames, Write write, Check check)
{
    struct Case {
        const char* name;
        uint32_t frames;
        uint32_t target;
    };
    const Case cases[] = { { "short.swf", shortFrames, 3 }, { "split.swf", 16000, 12345 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        write(path, c.frames, c.target);
        const SwfFile file = readSwfFile(path.string());
        ASSERT_TRUE(file.ok()) << file.problems.front();
        check(path, c.frames);
    }
}

} // namespace kvtest
