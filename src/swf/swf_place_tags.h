// Placement tags: PlaceObject, PlaceObject2, RemoveObject and RemoveObject2.
//
// Depths and character ids are 16-bit in the file. The constructors take
// wider integers (callers count depths in int) and throw SWFError when a
// value does not fit, so nothing is written as its low 16 bits.
#pragma once

#include "swf/swf_color_transform.h"
#include "swf/swf_matrix.h"
#include "swf/swf_tag.h"

#include <memory>
#include <optional>
#include <string>

namespace kv {

// Places a character (code 4). The tag owns its colour transform.
class FCTPlaceObject : public FCT {
public:
    FCTPlaceObject(int64_t characterId, int64_t depth, const SWFMatrix& matrix,
        std::unique_ptr<FACXForm> colourTransform = nullptr);
    ~FCTPlaceObject() override;
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 4; }
    uint16_t Depth() const { return m_depth; }

private:
    uint16_t m_characterId;
    uint16_t m_depth;
    SWFMatrix m_matrix;
    std::unique_ptr<FACXForm> m_colourTransform;
};

// Places, moves or changes a character at a depth (code 26). The colour
// transform is shared: a high-level object keeps one for all its placements,
// and the tag keeps it alive until the tag is destroyed, even when the object
// goes first.
class FCTPlaceObject2 : public FCT {
public:
    // characterId is checked only with hasCharacter, clipDepth only with
    // hasClipDepth.
    FCTPlaceObject2(bool hasClipDepth, bool hasRatio, bool hasCharacter, bool move, int64_t depth,
        int64_t characterId, std::optional<SWFMatrix> matrix, std::shared_ptr<const FACXForm> colourTransform,
        uint16_t ratio, std::optional<std::string> name, int64_t clipDepth);
    ~FCTPlaceObject2() override;
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 26; }

    uint16_t Depth() const { return m_depth; }
    uint16_t CharacterId() const { return m_characterId; }
    bool HasCharacter() const { return m_hasCharacter; }

private:
    bool m_hasClipDepth;
    bool m_hasRatio;
    bool m_hasCharacter;
    bool m_move;
    uint16_t m_depth;
    uint16_t m_characterId = 0;
    std::optional<SWFMatrix> m_matrix;
    std::shared_ptr<const FACXForm> m_colourTransform;
    uint16_t m_ratio;
    std::optional<std::string> m_name;
    uint16_t m_clipDepth = 0;
};

// Removes a character from a depth (code 5).
class FCTRemoveObject : public FCT {
public:
    FCTRemoveObject(int64_t characterId, int64_t depth);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 5; }
    uint16_t Depth() const { return m_depth; }

private:
    uint16_t m_characterId;
    uint16_t m_depth;
};

// Removes whatever stands at a depth (code 28).
class FCTRemoveObject2 : public FCT {
public:
    explicit FCTRemoveObject2(int64_t depth);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 28; }
    uint16_t Depth() const { return m_depth; }

private:
    uint16_t m_depth;
};

} // namespace kv
