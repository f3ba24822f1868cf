// CFrameTitleTip: the flag strip along the top of the timeline. It owns the
// play position of the open project (kv::TimelineStrip), draws the ruler with
// the stop flags, frame actions and labels and the selected range, and turns
// the user's clicks and drags into the StripModel's operations. Its popup
// menu carries the flag commands.
//
// The strip reaches the editing view through a TimelineViewPort (not owned;
// set while a project window is active) and the object rows through
// RowsLink. GUI thread only.
#pragma once

#include "objects/editing_view.h"
#include "views/timeline/strip_model.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace kv {

class TimelineViewPort;
class CObjectTree;

// Runs the flag action sheet over an action (parent window, action); true
// when the user finished it. The dialogs layer installs it at start-up;
// without one the strip cannot insert or modify actions.
using ActionSheetRunner = std::function<bool(QWidget* parent, SAction& action)>;
void SetActionSheetRunner(ActionSheetRunner runner);

class CFrameTitleTip : public QWidget, public StripHost, public TimelineStrip {
    Q_OBJECT
public:
    explicit CFrameTitleTip(QWidget* parent = nullptr);
    ~CFrameTitleTip() override;

    // The active view (not owned), or null; the rows (not owned), or null.
    void SetViewPort(TimelineViewPort* view) { m_view = view; }
    TimelineViewPort* viewPort() const { return m_view; }
    void SetRows(CObjectTree* rows) { m_rows = rows; }

    StripModel& model() { return m_model; }
    const StripModel& model() const { return m_model; }

    // kv::TimelineStrip
    uint32_t GetPosition() const override { return uint32_t(m_model.GetPosition()); }
    void SetPosition(uint32_t t, bool seekView) override { m_model.SetPosition(t, seekView); }
    bool GetSelectedRange(uint32_t& low, uint32_t& high) const override
    {
        return m_model.GetSelectedRange(low, high);
    }
    void RedrawObjectRows() override;

    // The strip's menu, built fresh with its items' states for the position.
    // Each action's data is the id of the main frame's command it matches.
    QMenu* BuildStripMenu(QWidget* parent);

    // StripHost
    glimpser* ActiveDocument() const override;
    void SeekView(uint32_t t) override;
    void SetViewModified() override;
    void StripChanged() override { update(); }
    void RowsPositionChanged(int32_t position) override;
    void RowsOriginChanged(int32_t origin) override;
    void RowsNameWidthChanged(int width) override;
    void RowsRangeChanged() override;
    void ShowStripMenu(Point at) override;
    void MovePointerToX(int x) override;

    void InsertAction();
    void ModifyAction();
    void InsertLabel();
    void RenameLabel();

signals:
    // The strip's menu is about to show (tests look at it).
    void stripMenuShown(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateCursor(Point p);
    bool AskLabelName(std::string& name);

    StripModel m_model;
    TimelineViewPort* m_view = nullptr;
    CObjectTree* m_rows = nullptr;
};

} // namespace kv
