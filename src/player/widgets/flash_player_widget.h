// FlashPlayerWidget: the SWF player control (IFlashPlayer) as a widget.
//
// With Qt WebEngine it is a web view that runs the SWF player of the program
// folder (or of kvplayer's own resources) on a page served from memory
// through the "app" URL scheme, with no file written anywhere: the player's
// files come from `playerFolder`, the movie from the loaded bytes, to which
// the widget adds the frame control (player/frame_control.h). Built without
// WebEngine it shows a notice and plays nothing.
//
// PrepareFlashPlayer() must run before the QApplication is made. GUI thread
// only; the widget polls the page itself every 100 ms and emits
// stateChanged() when what the getters report changed.
#pragma once

#include "player/flash_player.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class QTimer;

namespace kv {

class PlayerPage;

// Registers the player's URL scheme; call once before the QApplication exists.
void PrepareFlashPlayer();

// False when this build plays no movies (built without Qt WebEngine).
bool FlashPlayerAvailable();

class FlashPlayerWidget : public QWidget, public IFlashPlayer {
    Q_OBJECT
public:
    // playerFolder: a folder holding ruffle.js and its files, on the disk or
    // in the resources (":/...").
    explicit FlashPlayerWidget(QString playerFolder, QWidget* parent = nullptr);
    ~FlashPlayerWidget() override;

    // How the movie fills the widget: at its own size (true) or scaled to
    // fit, keeping its proportions. Takes effect at the next load.
    void SetActualSize(bool actualSize) { m_actualSize = actualSize; }
    // False: the movie stops on its last frame. Takes effect at the next load.
    void SetLoop(bool loop) { m_loop = loop; }

    void LoadMovie(std::vector<uint8_t> swf, bool play = true) override;
    bool LoadMoviePath(const std::filesystem::path& path, bool play = true) override;
    void Play() override;
    void Stop() override;
    void Rewind() override;
    int TotalFrames() const override { return m_total; }
    int CurrentFrame() const override { return m_frame; }
    bool IsPlaying() const override { return m_playing; }
    bool IsReady() const override { return m_ready; }

    // The page's last error text (the player's or the page's), for tests and
    // the log; empty while none.
    QString lastError() const { return m_error; }
    // False from Stop or Rewind until the page has reported the frame it
    // holds the movie on: CurrentFrame() is that frame from then on.
    bool IsSettled() const { return !m_holding; }

signals:
    void stateChanged();

private:
    void poll();
    // afterHold: the poll was sent after the last Stop or Rewind.
    void takeState(const QVariant& state, bool afterHold);
    void run(const QString& script);

    PlayerPage* m_page = nullptr;
    QTimer* m_poll = nullptr;
    QString m_error;
    bool m_actualSize = true;
    bool m_loop = true;
    bool m_ready = false;
    bool m_playing = false;
    int m_frame = 0;
    int m_total = 0;
    double m_frameRate = 12;
    int m_load = 0; // counts loads; a poll answer of an older load is dropped
    QElapsedTimer m_sinceChange; // since the frame last moved or Play was asked
    int m_calls = 0; // scripts sent to the page, which runs them in order
    int m_holdCall = 0; // the number of the last Stop or Rewind
    bool m_holding = false; // until a poll sent after m_holdCall answers
};

} // namespace kv
