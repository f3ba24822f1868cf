// CSwfInfoView: the SWF preview's information bar, 58 pixels across the top
// of the preview window: the recent movies, Play, Pause, Rewind, the
// position trackbar (display only), Folder and Browser, and the facts line.
// What it shows comes from info_bar_state.h; while a movie is shown it polls
// the player every 200 ms. It reads the recent list from "sicfg.dat" in the
// data folder when made and writes it back when it goes. GUI thread only.
#pragma once

#include "shell/preview/info_bar_state.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QSlider;
class QTimer;

namespace kv {

class IFlashPlayer;

class CSwfInfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 58;

    // openRecent: opens a record of the recent list in the same window.
    explicit CSwfInfoView(std::function<void(const SwfMovieRecord&)> openRecent, QWidget* parent = nullptr);
    ~CSwfInfoView() override;

    // Shows the facts of `movie` and follows `player` (not owned; it may be
    // replaced by the next call). Without a path or player only the poll stops.
    void ShowMovieInfo(const SwfMovieRecord& movie, IFlashPlayer* player);

    // The preview window was deactivated (the poll stops, remembering whether
    // it ran) or activated again (a remembered poll restarts).
    void SetFrameActive(bool active);

    const InfoBarState& state() const { return m_state; }
    const std::vector<SwfMovieRecord>& recentMovies() const { return m_recent; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void poll();
    void apply();
    QRect infoRect() const;

    std::function<void(const SwfMovieRecord&)> m_openRecent;
    SwfMovieRecord m_movie;
    IFlashPlayer* m_player = nullptr;
    std::vector<SwfMovieRecord> m_recent;
    InfoBarState m_state;
    bool m_timerBeforeDeactivate = false;
    bool m_filling = false;

    QComboBox* m_files = nullptr;
    QPushButton* m_folder = nullptr;
    QPushButton* m_browser = nullptr;
    QPushButton* m_rewind = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_pause = nullptr;
    QSlider* m_track = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace kv
