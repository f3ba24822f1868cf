/*
 * Keeps the play position and the selected time range, and passes a new position to the editing
 * view on request.
 */
#include "views/play_position.h"

#include <algorithm>

namespace kv {

void PlayPosition::SetPosition(uint32_t t, bool seekView)
{
    m_position = t;
    if (!seekView)
        return;
    // Without a view, or with one that cannot seek, only the stored position changes.
    if (auto* view = dynamic_cast<SeekableView*>(CurrentEditingView()))
        view->Seek(t);
}

bool PlayPosition::GetSelectedRange(uint32_t& low, uint32_t& high) const
{
    if (!m_range)
        return false;
    low = m_range->first;
    high = m_range->second;
    return true;
}

void PlayPosition::SetSelectedRange(uint32_t a, uint32_t b)
{
    m_range = std::make_pair(std::min(a, b), std::max(a, b));
}

} // namespace kv
