// The timeline's link to an editing view widget (CCamView): its document,
// seeking and modified mark. The selection calls wait for the view's own
// selection operations and do nothing here yet. GUI thread only.
#pragma once

#include "views/timeline/timeline_view_port.h"

namespace kv {

class CCamView;

class CamViewPort : public TimelineViewPort {
public:
    // The view is not owned and must outlive the port.
    explicit CamViewPort(CCamView& view)
        : m_view(view)
    {
    }
    glimpser* Document() const override;
    void Seek(uint32_t t) override;
    void SetModified(bool modified) override;

private:
    CCamView& m_view;
};

} // namespace kv
