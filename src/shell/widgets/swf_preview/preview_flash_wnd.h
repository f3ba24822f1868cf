// CPreViewFlashWnd: the scrolling host of the SWF preview's player. The
// movie sits 16 pixels in from the top left at its own size; the scroll
// area is the movie's size + 64 each way, and what lies around the movie is
// painted in the workspace colour. GUI thread only.
#pragma once

#include <QScrollArea>

#include <filesystem>

namespace kv {

class FlashPlayerWidget;

class CPreViewFlashWnd : public QScrollArea {
    Q_OBJECT
public:
    explicit CPreViewFlashWnd(QWidget* parent = nullptr);

    // Loads the movie file and places the player at its size; false when the
    // file cannot be read.
    bool LoadMovie(const std::filesystem::path& path, int width, int height);

    FlashPlayerWidget* player() const { return m_player; }

private:
    QWidget* m_canvas = nullptr;
    FlashPlayerWidget* m_player = nullptr;
};

} // namespace kv
