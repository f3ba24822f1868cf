// The shape dialogs behind the objects layer's dialog seam: an object's Edit
// reaches them through an ObjectDialogs. The application's implementation of
// the seam derives from this one (or forwards to it) to add the dialogs of
// the other kinds. GUI thread only.
#pragma once

#include "objects/object_dialogs.h"

class QWidget;

namespace kv {

class ShapeObjectDialogs : public ObjectDialogs {
public:
    // The dialogs open over parent (not owned; may be null).
    explicit ShapeObjectDialogs(QWidget* parent)
        : m_parent(parent)
    {
    }

    bool RunRectDialog(RectDialogValues& values) override;
    bool RunLineDialog(LineDialogValues& values) override;
    bool RunEllipsDialog(EllipsDialogValues& values) override;
    bool RunLoadingBarDialog(LoadingBarDialogValues& values) override;

private:
    QWidget* m_parent;
};

} // namespace kv
