#include "objects/editing_view.h"

namespace kv {

namespace {
EditingView* g_view = nullptr;
TimelineStrip* g_strip = nullptr;
} // namespace

EditingView* CurrentEditingView()
{
    return g_view;
}
TimelineStrip* CurrentTimelineStrip()
{
    return g_strip;
}
void SetCurrentEditingView(EditingView* view)
{
    g_view = view;
}
void SetCurrentTimelineStrip(TimelineStrip* strip)
{
    g_strip = strip;
}

} // namespace kv
