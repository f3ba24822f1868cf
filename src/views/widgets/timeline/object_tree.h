// CObjectTree: the timeline's object rows under the flag strip: one row per
// track of the active project (RowModel), drawn off-screen by PaintRows, with
// a horizontal scroll bar (the strip's origin in 100-ms steps, up to where
// the recording's end reaches the right end) and a vertical one (the rows).
// A click on a row selects it in step with the editing view; resting on an
// object row whose object is not on screen at the play position asks for
// the object's tip.
//
// The rows point into the project's document: the project window empties
// them (RemoveAllRows) before its document goes away. Sound files are read
// for the waveforms on workers, which hand each result back to the GUI
// thread; a file that is no sound at all (a FIFO, a device, a huge file)
// gets the damaged-file message. GUI thread only.
#pragma once

#include "views/row_editing/row_gesture.h"
#include "views/timeline/row_model.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollBar;

namespace kv {

class CFrameTitleTip;
class TimelineViewPort;
class WaveformLoadNotes;

// Shows a context menu of the rows (191 the object menu, 295 the frame menu,
// see row_context.h) at a global point; the shell installs it (the menus'
// commands are the main frame's). No menu without one.
using RowContextMenu = std::function<void(int menu, QPoint global)>;
void SetRowContextMenu(RowContextMenu menu);

class CObjectTree : public QWidget {
    Q_OBJECT
public:
    explicit CObjectTree(QWidget* parent = nullptr);

    void SetStrip(CFrameTitleTip* strip) { m_strip = strip; }
    void SetViewPort(TimelineViewPort* view) { m_view = view; }

    RowModel& model() { return m_model; }

    // Builds the rows of a document; false for null (the rows stay).
    bool SetDocument(glimpser* document);
    void RemoveAllRows();
    void AddObjectRow(Shap* object);
    void RemoveObjectRow(Shap* object);
    void ReorderRows();
    void FocusObjectRow(Shap* object);
    void SelectObjectRow(Shap* object);
    void ClearRowSelection();
    bool IsMouseRowSelected() const { return m_model.IsMouseRowSelected(); }
    // The element (object, frame or pointer sample) under the last
    // right-click; null when it hit none. It may have left the document
    // since: users look it up there first (FindLiveFrame).
    const void* GetContextItem() const { return m_contextItem; }

    // From the strip.
    void SetNameWidth(int pixels);
    void SetOrigin(int32_t origin);
    void SetPosition(int32_t position);

    QScrollBar* horizontalBar() const { return m_hbar; }
    QScrollBar* verticalBar() const { return m_vbar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void LayoutBars();
    void UpdateScrollBars();
    void OnHorizontal(int action);
    void OnVertical(int value);
    void ClickRow(int index, bool ctrl);
    void CheckObjectTip(QPoint p);
    // A press on a row's element: starts its drag (or, with Ctrl on a frame,
    // switches the frame off or on). True when the press was taken.
    bool PressRowElement(int index, Point p, bool ctrl);
    void EndGesture();
    void StartWaveformLoads();
    void OnWaveformLoaded(
        uint64_t ticket, const std::filesystem::path& file, LoadedWaveform loaded, WaveformLoadNotes& notes);

    RowModel m_model;
    CFrameTitleTip* m_strip = nullptr;
    TimelineViewPort* m_view = nullptr;
    QScrollBar* m_hbar;
    QScrollBar* m_vbar;
    QImage m_icons;
    int m_pressedRow = -1;
    std::unique_ptr<RowGesture> m_gesture;
    bool m_updatingBars = false;
    const void* m_contextItem = nullptr;
};

} // namespace kv
