// Stand-ins for records that other parts of the writer define, with bytes of
// the tests' choosing, so that the containers can be checked on their own.
#pragma once

#include "swf/swf_action_record.h"
#include "swf/swf_color_transform.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <vector>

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

} // namespace kvtest
