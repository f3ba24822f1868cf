/*
 * Holds objects as one by passing drawing, hits, moves, scaling and export on to a list of owned
 * children. The first child is the topmost, so drawing and export walk the list backwards. The
 * group's own corners are derived: Draw recomputes them from the children's bounds. Nested groups
 * work by recursion, with a per-thread counter limiting the depth while reading.
 */
#include "objects/s_group.h"

#include "core/document/glimpser.h"
#include "objects/editing_view.h"
#include "objects/s_edit.h"
#include "objects/s_image.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "platform/archive.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Groups nest; a record nesting deeper than any user builds is refused
// rather than read with unbounded recursion.
constexpr int kMaxNesting = 64;
// Counts the group reads in progress on this thread, since Serialize has no parameter to carry the
// depth.
thread_local int t_readNesting = 0;

} // namespace

SGroup::SGroup(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_GROUP;
    // The number itself is dropped; taking it makes the next text field's default name skip one.
    TakeFieldNumber();
}

SGroup::~SGroup()
{
    ReleaseResources();
}

bool SGroup::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    if (ar.isStoring()) {
        ar.writeInt32(int32_t(children.size()));
        for (auto& child : children) {
            ar.writeByte(child->type);
            child->Serialize(ar, version);
        }
        return true;
    }
    const int32_t count = ar.readInt32();
    // Each child needs at least its kind byte, so a count above the bytes left cannot be true: 500
    // children with 40 bytes remaining is refused before the loop.
    if (count < 0 || uint64_t(count) > ar.remaining())
        throw ArchiveException(ArchiveException::Cause::BadData, "SGroup::Serialize: bad child count");
    if (t_readNesting >= kMaxNesting)
        throw ArchiveException(ArchiveException::Cause::BadData, "SGroup::Serialize: groups nested too deep");
    // The destructor lowers the counter also when a child's read throws, so a failed load does not
    // use up depth for the next one.
    struct Nesting {
        Nesting() { ++t_readNesting; }
        ~Nesting() { --t_readNesting; }
    } nesting;
    for (int32_t i = 0; i < count; ++i) {
        const ShapKindHooks* hooks = FindShapKind(ar.readByte());
        if (!hooks)
            continue;
        std::unique_ptr<Shap> child = hooks->create();
        // The child joins the list after its record is read; if that throws, the half-read child
        // is destroyed and the earlier ones stay.
        child->Serialize(ar, version);
        children.push_back(std::move(child));
    }
    return true;
}

Rect SGroup::GetBounds(int originX, int originY, int zoom) const
{
    Rect all;
    for (const auto& child : children)
        all = all.united(child->GetBounds(originX, originY, zoom));
    return all;
}

void SGroup::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs)
{
    const Rect all = GetBounds(originX, originY, zoom);
    // Empty bounds or a zero zoom leave the old corners in place, which also avoids dividing by
    // zero. At zoom 200 with origin 10, a left edge of 48 gives (48 - 10 + 2) × 100 / 200 = 20.
    if (!all.isEmpty() && zoom > 0) {
        auto model = [zoom](int32_t v) { return int32_t(int64_t(v) * 100 / zoom); };
        x1 = model(all.left - originX + 2);
        y1 = model(all.top - originY + 2);
        x2 = model(all.right - originX - 2);
        y2 = model(all.bottom - originY - 2);
    }
    // Setting the group's mark to 1 makes this happen once. A nested group receives the mark as a
    // child and hands it on in its own Draw.
    if (snapshot[0] == kNoSnapshot) {
        snapshot[0] = 1;
        for (auto& child : children)
            child->snapshot[0] = kNoSnapshot;
    }
    // A child shows for as long as its group does, as the movie export
    // places it (AddToMovie): a child with times of its own (a picture, an
    // animation) is drawn at the same distance from its start as the time
    // is from the group's, held within its own span.
    const int64_t sinceStart = int64_t(timeMs) - startTime;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Shap& child = **it;
        // For a group starting at 1000 and a child spanning 5000 to 5800, time 1300 maps to 5300
        // and time 2500 is held at 5800. The inner max keeps the upper limit from falling below
        // the lower one, which std::clamp does not allow.
        const int64_t childTime = std::clamp<int64_t>(
            int64_t(child.startTime) + sinceStart, child.startTime, std::max(child.startTime, child.endTime));
        (*it)->Draw(canvas, originX, originY, zoom, mode, int32_t(childTime));
    }
}

void SGroup::ReleaseResources()
{
    for (auto& child : children)
        child->ReleaseResources();
    // Once the list is empty, the destructor's call after an explicit release has nothing left to
    // do.
    children.clear();
}

bool SGroup::HitTest(int x, int y, int originX, int originY, int zoom) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->HitTest(x, y, originX, originY, zoom))
            return true;
    return false;
}

int SGroup::Move(int dx, int dy)
{
    // The base's result is what an empty group returns; otherwise the last child's replaces it.
    int result = Shap::Move(dx, dy);
    for (auto& child : children)
        result = child->Move(dx, dy);
    return result;
}

void SGroup::Scale(double sx, double sy)
{
    Shap::Scale(sx, sy);
    for (auto& child : children)
        child->Scale(sx, sy);
}

bool SGroup::Edit(ObjectDialogs& dialogs)
{
    EditingView* view = CurrentEditingView();
    TimelineStrip* strip = CurrentTimelineStrip();
    if (!view || !strip)
        return false;
    const int z = view->GetZoom();
    const Point scroll = view->GetScrollPosition();
    const Point offset = view->GetMovieOffset();
    const glimpser* document = view->document();
    const Rect capture = document ? document->capture_rect : Rect {};
    // Edit gets no origin, so it is worked out from the view for HitTest. With scroll 100, no
    // movie offset, zoom 200 and a capture left of 30, ox is 16 - 100 - 60 = -144.
    const int ox = int(std::trunc(16 - (scroll.x + offset.x) - z * capture.left / 100.0));
    const int oy = int(std::trunc(16 - (scroll.y + offset.y) - z * capture.top / 100.0));
    const int64_t t = int64_t(strip->GetPosition()) + (document ? document->start_time : 0);
    if (t < startTime || t > endTime)
        return false;
    const Point p = view->lastMousePoint();
    // Walking forwards gives the click to the topmost child under it. That child's answer is
    // final: a cancelled dialog does not pass the click to one below.
    for (auto& child : children)
        if (child->HitTest(p.x, p.y, ox, oy, z))
            return child->Edit(dialogs);
    return false;
}

std::unique_ptr<Shap> SGroup::Clone() const
{
    auto copy = std::make_unique<SGroup>(startTime, endTime);
    CopyBaseTo(*copy);
    for (const auto& child : children)
        copy->AddChild(child->Clone());
    return copy;
}

int SGroup::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    int used = 0;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Shap& child = **it;
        // These values are written into the child for good, and a nested group passes them on to
        // its own children the same way.
        child.startTime = startTime;
        child.endTime = endTime;
        child.visible = visible;
        child.streaming = streaming;
        child.scene = scene;
        // With depth 5 and children taking 2 and 1 depths, they are placed at 5 and 7 and the
        // group returns 3.
        used += child.AddToMovie(originX, originY, stage, document, depth + used, frameOffset);
    }
    return used;
}

void SGroup::AddChild(std::unique_ptr<Shap> child)
{
    if (child)
        children.push_back(std::move(child));
}

void SGroup::LinkImages(ShapList& container)
{
    for (auto& child : children)
        if (const ShapKindHooks* hooks = FindShapKind(child->type); hooks && hooks->linkImages)
            hooks->linkImages(*child, container);
}

void SGroup::MarkUsedImages()
{
    for (auto& child : children)
        if (const ShapKindHooks* hooks = FindShapKind(child->type); hooks && hooks->markImages)
            hooks->markImages(*child);
}

void SGroup::IndexImages(std::map<std::string, SImage*>& defining)
{
    for (auto& child : children) {
        if (child->type == SHAP_GROUP) {
            // The same map goes down into nested groups, so a file used at several levels still
            // gets one defining picture.
            static_cast<SGroup&>(*child).IndexImages(defining);
            continue;
        }
        if (child->type != SHAP_IMAGE)
            continue;
        auto& picture = static_cast<SImage&>(*child);
        // Clearing the flag first removes a choice left by an earlier pass.
        picture.definesBitmap = 0;
        auto [entry, added] = defining.try_emplace(picture.fileName, &picture);
        if (added) {
            picture.definesBitmap = 1;
        } else if (entry->second->startTime > picture.startTime) {
            entry->second->definesBitmap = 0;
            picture.definesBitmap = 1;
            entry->second = &picture;
        }
    }
}

} // namespace kv
