/*
 * Walks the project's frames block by block, copying out packed records that are not yet
 * export-ready, and keeps its place in members so that each call resumes where the last one
 * stopped.
 */
#include "export/block_gatherer.h"

#include "core/document/glimpser.h"
#include "core/document/rect_item.h"
#include "core/imaging/color_reduce.h"

#include <functional>
#include <string_view>

namespace kv {

BlockGatherer::BlockGatherer(int code)
    : m_code(code)
{
}

std::vector<std::vector<uint8_t>> BlockGatherer::Next(
    const glimpser& project, Clock::time_point until, size_t room)
{
    std::vector<std::vector<uint8_t>> blocks;
    size_t bytes = 0;
    bool lookedAtOne = false;
    for (; m_frame < project.frames.size(); ++m_frame, m_block = 0) {
        const rect_item& frame = *project.frames[m_frame];
        for (; m_block < frame.count; ++m_block) {
            // Tested before the block is touched, so a stopped call leaves it for the next one.
            // The last copy may overshoot: with room 10 and blocks of 6 bytes, two are returned,
            // 12 bytes.
            if (lookedAtOne && (bytes >= room || Clock::now() >= until))
                return blocks;
            lookedAtOne = true;
            const std::vector<uint8_t>& data = frame.data[size_t(m_block)];
            if (frame.kinds[size_t(m_block)] != BLOCK_PACKED || record_is_export_ready(data, m_code))
                continue;
            // The copies of a block (a blinking caret, a menu opened again).
            const std::string_view bytesOf(reinterpret_cast<const char*>(data.data()), data.size());
            if (!m_seen.insert({ std::hash<std::string_view>()(bytesOf), data.size() }).second)
                continue;
            blocks.push_back(data);
            bytes += data.size();
        }
    }
    // Reached only when the frames run out; a call that stops early leaves it false.
    m_finished = true;
    return blocks;
}

} // namespace kv
