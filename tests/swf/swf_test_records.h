// Stand-ins for records that other parts of the writer define, with bytes of
// the tests' choosing, so that the containers can be checked on their own.
#pragma once

#include "swf/swf_action_record.h"
#include "swf/swf_color_transform.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace kvtest {

// An action record written as the given bytes.
class FakeAction : public kv::FActionRecord {
public:
    explicit FakeAction(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    void Write(kv::SWFStream& s) const override
    {
        for (uint8_t b : m_bytes)
            s.WriteByte(b);
    }

private:
    std::vector<uint8_t> m_bytes;
};

// A colour transform written as one byte.
class FakeColourTransform : public kv::FACXForm {
public:
    void Write(kv::SWFStream& s) const override { s.WriteByte(0x55); }
};

// A definition tag (code 6, like DefineBits) whose body is its id and an
// external block of caller-owned data.
class FakeDefinition : public kv::FDT {
public:
    FakeDefinition(const uint8_t* data, uint32_t length)
        : FDT(kv::NextCharacterId())
        , m_data(data)
        , m_length(length)
    {
    }
    uint16_t TagCode() const override { return 6; }
    void Write(kv::SWFStream& s) const override
    {
        kv::SWFStream body;
        body.WriteWord(m_characterId);
        body.AppendExternal(m_data, m_length);
        s.WriteTag(TagCode(), body.Size(), &body);
    }

private:
    const uint8_t* m_data;
    uint32_t m_length;
};

// A DefineBitsLossless (code 20) of a small 32-bit picture, so that the movie
// holds something media readers recognise. The packed pixels are the
// tag's own memory, written as an external block.
class LosslessBitmap : public kv::FDT {
public:
    LosslessBitmap(uint16_t width, uint16_t height)
        : FDT(kv::NextCharacterId())
        , m_width(width)
        , m_height(height)
    {
        m_pixels.resize(size_t(width) * height * 4);
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = (i % 4 == 0) ? 0xFF : uint8_t(i * 13);
        uLongf packedSize = compressBound(uLong(m_pixels.size()));
        m_packed.resize(packedSize);
        compress2(m_packed.data(), &packedSize, m_pixels.data(), uLong(m_pixels.size()), 9);
        m_packed.resize(packedSize);
    }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    uint16_t TagCode() const override { return 20; }
    void Write(kv::SWFStream& s) const override
    {
        kv::SWFStream body;
        body.WriteWord(m_characterId);
        body.WriteByte(5);
        body.WriteWord(m_width);
        body.WriteWord(m_height);
        body.AppendExternal(m_packed.data(), uint32_t(m_packed.size()));
        s.WriteTag(TagCode(), body.Size(), &body);
    }

private:
    uint16_t m_width;
    uint16_t m_height;
    std::vector<uint8_t> m_packed;
    std::vector<uint8_t> m_pixels;
};

} // namespace kvtest
