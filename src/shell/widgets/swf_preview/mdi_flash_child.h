// CMDIFlashChild: the SWF preview window, an MDI child of the main frame
// with the information bar (CSwfInfoView) across its top and the player
// (CPreViewFlashWnd) below. While it is the active window the frame's
// editing bars are hidden; when it loses that place they come back and a
// playing movie is paused. GUI thread only.
//
// No menu command opens it: after an export the movie's page opens in the
// browser. OpenSwfPreview is the way in (tests use it).
#pragma once

#include "shell/preview/recent_movies.h"

#include <QMdiSubWindow>
#include <QPointer>

class QMdiArea;

namespace kv {

class CMainFrame;
class CMyStatusBar;
class CPreViewFlashWnd;
class CSwfInfoView;
struct MdiTab;

class CMDIFlashChild : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CMDIFlashChild(CMainFrame& frame);
    ~CMDIFlashChild() override;

    // Replaces the player with a new one showing `movie`; false when its file
    // cannot be read (the bar then says so).
    bool OpenMovie(const SwfMovieRecord& movie);

    CSwfInfoView* infoView() const { return m_info; }
    CPreViewFlashWnd* playerWindow() const { return m_player; }
    void SetTab(MdiTab* tab) { m_tab = tab; }

private:
    void Activated(QMdiSubWindow* window);

    // The frame's parts this window uses; any may go before it does.
    QPointer<QMdiArea> m_workspace;
    QPointer<CMyStatusBar> m_statusBar;
    std::vector<QPointer<QWidget>> m_editingBars; // main and object toolbars, timeline
    QWidget* m_body = nullptr;
    CSwfInfoView* m_info = nullptr;
    CPreViewFlashWnd* m_player = nullptr;
    MdiTab* m_tab = nullptr;
    bool m_active = false;
    std::vector<QPointer<QWidget>> m_hiddenBars; // the editing bars this window hid
};

// Opens the preview window (one at most, maximised, titled "- Preview -")
// on `movie` and activates it.
CMDIFlashChild* OpenSwfPreview(CMainFrame& frame, const SwfMovieRecord& movie);

} // namespace kv
