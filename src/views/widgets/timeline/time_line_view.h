// CTimeLineView: the timeline's content in the main frame's timeline bar: the
// flag strip (24 pixels) across the top and the object rows below it. The
// project window hands it its view when it is activated (SetProject) and
// takes it back when it is deactivated (ReleaseProject); while a project is
// active the strip is the program's play position (CurrentTimelineStrip).
// GUI thread only.
#pragma once

#include <QWidget>

namespace kv {

class CFrameTitleTip;
class CObjectTree;
class TimelineViewPort;

class CTimeLineView : public QWidget {
    Q_OBJECT
public:
    explicit CTimeLineView(QWidget* parent = nullptr);
    ~CTimeLineView() override;

    QSize sizeHint() const override { return { 320, 120 }; }

    CFrameTitleTip* strip() const { return m_strip; }
    CObjectTree* rows() const { return m_rows; }

    // The active project's view (not owned; it must stay until
    // ReleaseProject): builds the rows of its document, sets the play
    // position (ms from the movie's start) and makes the view show it.
    void SetProject(TimelineViewPort* view, uint32_t position);
    // Empties the rows and forgets the view.
    void ReleaseProject();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFrameTitleTip* m_strip;
    CObjectTree* m_rows;
};

// The timeline of the main frame, or null before it is made.
CTimeLineView* TimelineHost();

} // namespace kv
