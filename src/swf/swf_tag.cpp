/*
 * Holds the shared base of the tags: record writing, the character id counter and range checks for
 * 16-bit fields.
 */
#include "swf/swf_tag.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

#include <string>

namespace kv {

namespace {
// Ids handed out for the movie being built; see NextCharacterId.
uint32_t g_lastCharacterId = 0;
}

FObj::~FObj() = default;

void FObj::WriteRecord(SWFStream& stream, uint16_t code, SWFStream& body)
{
    // Size() leaves out pending bits, so the body must be flushed before it comes here.
    stream.WriteTag(code, body.Size(), &body);
}

// Writes nothing, which suits pseudo tags; real tags override it.
void FDT::Write(SWFStream&) const { }

void FCT::Write(SWFStream&) const { }

uint16_t NextCharacterId()
{
    if (g_lastCharacterId >= 0xFFFF)
        throw SWFError("the movie needs more than 65535 characters");
    return uint16_t(++g_lastCharacterId);
}

void ResetCharacterIds()
{
    g_lastCharacterId = 0;
}

uint16_t CheckedDepth(int64_t depth)
{
    // The 64-bit parameter lets the check see a caller's value before it is narrowed.
    if (depth < 0 || depth > 0xFFFF)
        throw SWFError("depth " + std::to_string(depth) + " is outside 0..65535");
    return uint16_t(depth);
}

uint16_t CheckedCharacterId(int64_t id)
{
    if (id < 0 || id > 0xFFFF)
        throw SWFError("character id " + std::to_string(id) + " is outside 0..65535");
    return uint16_t(id);
}

} // namespace kv
