// What the player's display list holds after a given frame of a movie, found
// by applying its PlaceObject and RemoveObject tags frame by frame. Only the
// file's main timeline is simulated; a sprite counts as one character.
#pragma once

#include "support/swf_reader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

struct SwfDisplayItem {
    uint16_t characterId = 0;
    SwfMatrix matrix;
    std::optional<SwfCxform> cxform;
    uint16_t ratio = 0;
    std::string name;
    uint16_t clipDepth = 0;
};

class SwfDisplayList {
public:
    explicit SwfDisplayList(const SwfFile& file);

    // Applies the next complete frame; false when the movie has no more.
    bool step();
    // Frames applied so far (1 after the first frame).
    size_t frame() const { return m_frame; }

    const std::map<uint16_t, SwfDisplayItem>& items() const { return m_items; }
    // Depth -> character id.
    std::map<uint16_t, uint16_t> ids() const;
    // Places on an occupied depth, moves or removals of an empty one.
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    void apply(const SwfTag& tag);

    std::vector<std::vector<const SwfTag*>> m_frames;
    size_t m_frame = 0;
    std::map<uint16_t, SwfDisplayItem> m_items;
    std::vector<std::string> m_problems;
};

// Depth -> character id after frame `frame` (1-based); problems go to `problems`
// when given, including a frame number beyond the movie.
std::map<uint16_t, uint16_t> swfIdsAfterFrame(
    const SwfFile& file, size_t frame, std::vector<std::string>* problems = nullptr);

} // namespace kvtest
