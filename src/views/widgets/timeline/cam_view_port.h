// The timeline's link to an editing view widget (CCamView): its document,
// seeking, modified mark and the selection it shares with the rows. GUI
// thread only.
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
    void ClearMultiSelection() override;
    void SetFocusObject(Shap* object) override;
    void AddToSelection(Shap* object) override;
    void TimelineEdited(bool framesMoved) override;
    void SetTrackLocked(bool locked) override;
    void SetCursorTrackVisible(bool visible) override;

private:
    CCamView& m_view;
};

} // namespace kv
