// SGroup: a group (kind 21) holds other objects as one: they share the
// group's time span, move together, are saved inside the group's record and
// exported together. Groups are also the entries of the group library. A
// group may hold groups.
//
// Ownership: the group owns its children. ReleaseResources releases and
// destroys them; the destructor alone does the same for children still
// held. Ungrouping takes them out of `children` first.
#pragma once

#include "objects/shap.h"

#include <list>
#include <map>
#include <memory>
#include <string>

namespace kv {

class SImage;
class ShapList;

class SGroup : public Shap {
public:
    // Kind 21, no children; raises the text fields' counter by one.
    SGroup(int32_t start, int32_t end);
    ~SGroup() override;

    // A group has no drawing of its own to cache.
    bool IsUnchanged() const override { return true; }
    void TakeSnapshot() override { }
    // The common record, the child count (signed 32), then per child its
    // kind byte and record, first child first. Reading makes each child with
    // the container's factory; a kind code nothing makes counts as a child
    // and reads nothing more. A negative count reads none. Throws
    // ArchiveException on a short record (the children read so far stay).
    bool Serialize(Archive& ar, int version) override;
    // Brings the corners up to date (GetBounds), then draws the children
    // from the last to the first, so that the first is on top. The first
    // draw after construction, cloning or loading makes every child rebuild
    // its cached drawing.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    // Releases and destroys every child.
    void ReleaseResources() override;
    // The union of the children's bounds (empty without children); the
    // group's corners become that union shrunk by 2 and moved back by the
    // origin, then divided by the zoom, so they stay model pixels.
    Rect GetBounds(int originX, int originY, int zoom) const override;
    // True when a child is hit (asked from the last to the first).
    bool HitTest(int x, int y, int originX, int originY, int zoom) const override;
    // Moves the group and every child; returns the last child's result.
    int Move(int dx, int dy) override;
    // Opens the dialog of the first child under the view's last mouse point
    // when the play position lies within the group's span; false when there
    // is no active view, the position is outside or no child is hit.
    bool Edit(ObjectDialogs& dialogs) override;
    // The base fields and a clone of every child in order.
    std::unique_ptr<Shap> Clone() const override;
    // Exports every child from the last to the first with the group's
    // times, visibility, streaming flag and scene (the children keep them),
    // each from the depth after the ones the previous child took. Returns the
    // total of the children's depths.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;
    void Scale(double sx, double sy) override;

    // Appends the object after the last child; the group owns it.
    void AddChild(std::unique_ptr<Shap> child);

    // Points the children's pictures (and buttons' face pictures) at the
    // container's items, nested groups included.
    void LinkImages(ShapList& container);
    // Marks the items the children use, nested groups included.
    void MarkUsedImages();
    // Chooses per picture file the picture that defines its bitmap in the
    // movie: the one that starts first, the first met at equal times. The
    // map holds the defining picture of each file name met so far.
    void IndexImages(std::map<std::string, SImage*>& defining);

    std::list<std::unique_ptr<Shap>> children;
};

} // namespace kv
