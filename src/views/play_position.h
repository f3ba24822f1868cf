// PlayPosition: the play position of the open project and the selected time
// range, held until the timeline strip takes their place. It is a
// TimelineStrip: the project window installs it with SetCurrentTimelineStrip,
// and SetPosition(t, true) makes the active editing view show t.
// GUI thread only.
#pragma once

#include "objects/editing_view.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace kv {

// An editing view that can be told to show a time (ms from the movie start).
class SeekableView {
public:
    virtual ~SeekableView() = default;
    virtual void Seek(uint32_t t) = 0;
};

class PlayPosition : public TimelineStrip {
public:
    uint32_t GetPosition() const override { return m_position; }
    void SetPosition(uint32_t t, bool seekView) override;
    bool GetSelectedRange(uint32_t& low, uint32_t& high) const override;
    void RedrawObjectRows() override { }

    // Marks a range; the ends may come in either order.
    void SetSelectedRange(uint32_t a, uint32_t b);
    void ClearSelectedRange() { m_range.reset(); }

private:
    uint32_t m_position = 0;
    std::optional<std::pair<uint32_t, uint32_t>> m_range;
};

} // namespace kv
