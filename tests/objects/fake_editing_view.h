// An editing view and timeline strip for object tests: a document, zoom,
// scroll and the last mouse point set by the test; installed as the current
// ones while it lives.
#pragma once

#include "objects/editing_view.h"

namespace kvtest {

class FakeEditingView : public kv::EditingView, public kv::TimelineStrip {
public:
    explicit FakeEditingView(kv::glimpser* document)
        : m_document(document)
    {
        kv::SetCurrentEditingView(this);
        kv::SetCurrentTimelineStrip(this);
    }
    ~FakeEditingView() override
    {
        kv::SetCurrentEditingView(nullptr);
        kv::SetCurrentTimelineStrip(nullptr);
    }
    FakeEditingView(const FakeEditingView&) = delete;
    FakeEditingView& operator=(const FakeEditingView&) = delete;

    kv::glimpser* document() const override { return m_document; }
    int GetZoom() const override { return zoom; }
    kv::Point GetMovieOffset() const override { return {}; }
    kv::Point GetScrollPosition() const override { return {}; }
    kv::Point lastMousePoint() const override { return mouse; }
    uint32_t GetPosition() const override { return position; }
    void RedrawObjectRows() override { }

    int zoom = 100;
    kv::Point mouse;
    uint32_t position = 0;

private:
    kv::glimpser* m_document;
};

} // namespace kvtest
