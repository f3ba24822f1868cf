// The SWF tag object model: every tag of a movie is a heap object of the FObj
// family that writes itself, record header included, into an SWFStream.
// FDT is the base of definition tags (they carry a character id), FCT the
// base of control tags.
//
// Character ids come from NextCharacterId, one process-wide counter: one movie
// is built at a time, on one thread (not locked). The movie writer resets it
// after a movie has been assembled, so every movie's first id is 1. Ids are
// 16-bit in the file: asking for more than 65535 throws SWFError instead of
// wrapping onto earlier definitions.
#pragma once

#include <cstdint>

namespace kv {

class SWFStream;

// Code of pseudo tags that are not SWF records of their own.
constexpr uint16_t kPseudoTagCode = 0xFFFF;

class FObj {
public:
    FObj() = default;
    FObj(const FObj&) = delete;
    FObj& operator=(const FObj&) = delete;
    virtual ~FObj();

    // Appends the complete tag, record header included.
    virtual void Write(SWFStream& stream) const = 0;
    virtual uint16_t TagCode() const = 0;
    // True for tags that end a frame; containers count frames with it.
    virtual bool IsShowFrame() const { return false; }

protected:
    // Writes the record header for code and the body's size, then the body.
    static void WriteRecord(SWFStream& stream, uint16_t code, SWFStream& body);
};

// Base of definition tags. A real definition tag passes NextCharacterId() to
// the constructor; the id-less constructor serves pseudo tags.
class FDT : public FObj {
public:
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return kPseudoTagCode; }
    virtual uint16_t CharacterId() const { return m_characterId; }

protected:
    FDT() = default;
    explicit FDT(uint16_t characterId)
        : m_characterId(characterId)
    {
    }
    uint16_t m_characterId = 0;
};

// Base of control tags.
class FCT : public FObj {
public:
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return kPseudoTagCode; }
};

// The next character id of the movie being built: 1 for its first
// definition. Throws SWFError when all 65535 ids are taken.
uint16_t NextCharacterId();
// Starts the numbering again at 1. Called once a movie has been assembled
// or abandoned.
void ResetCharacterIds();

// Depths and character ids in placements are 16-bit fields. These return the
// value when it fits and throw SWFError otherwise.
uint16_t CheckedDepth(int64_t depth);
uint16_t CheckedCharacterId(int64_t id);

} // namespace kv
