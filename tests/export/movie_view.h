// What an exported movie shows, frame by frame, read back with the tests' own
// SWF reader: per depth the character and where its top-left corner lies on
// the stage, in pixels.
#pragma once

#include "support/swf_display_list.h"
#include "support/swf_reader.h"

#include <cstdint>
#include <map>
#include <vector>

namespace kvtest {

struct ShownItem {
    uint16_t characterId = 0;
    double x = 0, y = 0; // top-left corner of the shape, stage pixels
    uint16_t ratio = 0;

    bool operator==(const ShownItem&) const = default;
};

using ShownFrame = std::map<uint16_t, ShownItem>; // by depth

// Every frame's display list; `problems` collects the display list's own.
inline std::vector<ShownFrame> shownFrames(const SwfFile& file, std::vector<std::string>* problems = nullptr)
{
    std::vector<ShownFrame> out;
    SwfDisplayList list(file);
    while (list.step()) {
        ShownFrame frame;
        for (const auto& [depth, item] : list.items()) {
            ShownItem shown { item.characterId, item.matrix.translateX / 20.0, item.matrix.translateY / 20.0,
                item.ratio };
            if (const SwfTag* def = file.definition(item.characterId))
                if (const SwfShape* shape = def->as<SwfShape>()) {
                    shown.x += shape->bounds.xMin / 20.0;
                    shown.y += shape->bounds.yMin / 20.0;
                }
            frame[depth] = shown;
        }
        out.push_back(std::move(frame));
    }
    if (problems)
        *problems = list.problems();
    return out;
}

} // namespace kvtest
