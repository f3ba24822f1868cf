/*
 * Writes the tags that put characters on the display list and take them off. Constructors pass ids
 * and depths through the range checks, so Write can emit them as 16-bit words. Each Write builds
 * its body in a separate stream first, because the record header in front of it carries the body's
 * length.
 */
#include "swf/swf_place_tags.h"

#include "swf/swf_stream.h"
#include "swf/swf_string.h"

namespace kv {

FCTPlaceObject::FCTPlaceObject(
    int64_t characterId, int64_t depth, const SWFMatrix& matrix, std::unique_ptr<FACXForm> colourTransform)
    : m_characterId(CheckedCharacterId(characterId))
    , m_depth(CheckedDepth(depth))
    , m_matrix(matrix)
    , m_colourTransform(std::move(colourTransform))
{
}

FCTPlaceObject::~FCTPlaceObject() = default;

void FCTPlaceObject::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteWord(m_depth);
    m_matrix.Write(body);
    // No flag announces the colour transform in this tag; a reader infers it from bytes left in
    // the record after the matrix, so it has to come last.
    if (m_colourTransform)
        m_colourTransform->Write(body);
    WriteRecord(stream, TagCode(), body);
}

FCTPlaceObject2::FCTPlaceObject2(bool hasClipDepth, bool hasRatio, bool hasCharacter, bool move,
    int64_t depth, int64_t characterId, std::optional<SWFMatrix> matrix,
    std::shared_ptr<const FACXForm> colourTransform, uint16_t ratio, std::optional<std::string> name,
    int64_t clipDepth)
    : m_hasClipDepth(hasClipDepth)
    , m_hasRatio(hasRatio)
    , m_hasCharacter(hasCharacter)
    , m_move(move)
    , m_depth(CheckedDepth(depth))
    , m_matrix(std::move(matrix))
    , m_colourTransform(std::move(colourTransform))
    , m_ratio(ratio)
    , m_name(std::move(name))
{
    // The id is checked only when it will be written, so a caller without a character may pass any
    // value; the clip depth below works the same way.
    if (hasCharacter)
        m_characterId = CheckedCharacterId(characterId);
    if (hasClipDepth)
        m_clipDepth = CheckedDepth(clipDepth);
}

FCTPlaceObject2::~FCTPlaceObject2() = default;

void FCTPlaceObject2::Write(SWFStream& stream) const
{
    SWFStream body;
    // The eight flags fill exactly one byte, highest bit first, so the depth after them starts
    // aligned. A placement with only a character and a name gives 00100010, or 0x22.
    body.WriteBits(0, 1); // no clip actions
    body.WriteBits(m_hasClipDepth, 1);
    body.WriteBits(m_name.has_value(), 1);
    body.WriteBits(m_hasRatio, 1);
    body.WriteBits(m_colourTransform != nullptr, 1);
    body.WriteBits(m_matrix.has_value(), 1);
    body.WriteBits(m_hasCharacter, 1);
    body.WriteBits(m_move, 1);
    body.WriteWord(m_depth);
    // The optional fields follow in a fixed order that differs from the flags' order. Each
    // condition must match its flag above, or a reader would take one field for another.
    if (m_hasCharacter)
        body.WriteWord(m_characterId);
    if (m_matrix)
        m_matrix->Write(body);
    if (m_colourTransform)
        m_colourTransform->Write(body);
    if (m_hasRatio)
        body.WriteWord(m_ratio);
    if (m_name)
        WriteSWFString(body, *m_name, true);
    if (m_hasClipDepth)
        body.WriteWord(m_clipDepth);
    WriteRecord(stream, TagCode(), body);
}

FCTRemoveObject::FCTRemoveObject(int64_t characterId, int64_t depth)
    : m_characterId(CheckedCharacterId(characterId))
    , m_depth(CheckedDepth(depth))
{
}

void FCTRemoveObject::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteWord(m_depth);
    WriteRecord(stream, TagCode(), body);
}

FCTRemoveObject2::FCTRemoveObject2(int64_t depth)
    : m_depth(CheckedDepth(depth))
{
}

void FCTRemoveObject2::Write(SWFStream& stream) const
{
    SWFStream body;
    // Depth alone identifies the object here, whereas the older remove tag also names the
    // character.
    body.WriteWord(m_depth);
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
