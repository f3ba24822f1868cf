// Align, Same Size and Distribute on the multi-selection, and the focused
// object's properties: each is one undo step.
#include "objects/shap.h"
#include "views/tools/align.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include <functional>

namespace kv {

namespace {

Rect RectOf(const Shap& s)
{
    return { s.x1, s.y1, s.x2, s.y2 };
}

void SetRect(Shap& s, const Rect& r)
{
    s.x1 = r.left;
    s.y1 = r.top;
    s.x2 = r.right;
    s.y2 = r.bottom;
}

} // namespace

// Pairs the rectangles with m_selection by index, so rects must be in selection order; if the
// lengths differ, the surplus of the longer one is ignored.
void ObjectEditor::reshapeSelection(const std::vector<Rect>& rects)
{
    ObjectEditScope step(m_core.document(), "Align");
    for (size_t i = 0; i < m_selection.size() && i < rects.size(); ++i)
        SetRect(*m_selection[i], rects[i]);
    // The reshaped objects are shown and the project is marked modified, so
    // that closing it asks to save them.
    UpdateSelectionBounds();
    m_host.SetModified(true);
}

// The new rectangles are computed from the coordinates before the edit: ref is a copy, and nothing
// is written until reshapeSelection gets the full list. The reference object can therefore be
// among those reshaped without shifting the target for the ones after it.
template <typename F> void ObjectEditor::reshapeAgainstReference(F reshape)
{
    Prune();
    if (!objects() || m_selection.empty())
        return;
    const std::vector<const void*> ids(m_selection.begin(), m_selection.end());
    const Rect ref = RectOf(*m_selection[AlignReference(ids, m_focus)]);
    std::vector<Rect> rects;
    for (const Shap* object : m_selection)
        rects.push_back(reshape(ref, RectOf(*object)));
    reshapeSelection(rects);
}

void ObjectEditor::AlignSelection(AlignEdge edge)
{
    reshapeAgainstReference([edge](const Rect& ref, const Rect& r) { return AlignRect(edge, ref, r); });
}

void ObjectEditor::SameSizeSelection(SameSize which)
{
    // This scope is open before reshapeSelection opens its own one named Align, so the latter is
    // nested in it.
    ObjectEditScope step(m_core.document(), "Same Size");
    reshapeAgainstReference([which](const Rect& ref, const Rect& r) { return SameSizeRect(which, ref, r); });
}

void ObjectEditor::DistributeSelection(bool horizontal)
{
    Prune();
    // With two objects there is no inner one to space, so at least three are needed.
    if (!objects() || m_selection.size() <= 2)
        return;
    std::vector<Rect> rects;
    for (const Shap* object : m_selection)
        rects.push_back(RectOf(*object));
    ObjectEditScope step(m_core.document(), "Space Evenly");
    reshapeSelection(Distribute(rects, horizontal));
}

bool ObjectEditor::EditFocus(ObjectDialogs& dialogs)
{
    Prune();
    if (!objects() || !m_focus)
        return false;
    ObjectEditScope step(m_core.document(), "Properties");
    // A false return from Edit leaves the modified mark and the picture as they are.
    if (!m_focus->Edit(dialogs))
        return false;
    m_host.SetModified(true);
    m_host.InvalidateAll();
    return true;
}

} // namespace kv
