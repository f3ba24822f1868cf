// CGlimpserDlg: "Glimpser", the compact recorder panel: seven buttons in a
// row (Config, Record, Play, Stop, Pause, Help, Exit) whose faces are
// pictures of the program folder's "ui2" folder. Config opens EZ Config;
// the others hand their command to the main frame through the actions. The
// program itself opens it nowhere yet. GUI thread only.
#pragma once

#include "dialogs/capture/capture_host.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>

#include <array>
#include <filesystem>
#include <functional>

namespace kv {

// What the panel's buttons ask of the main frame.
struct RecorderPanelActions {
    std::function<void(int command)> postCommand;
    std::function<void()> stop;
    std::function<void()> pause;
};

// The commands the panel posts.
inline constexpr int kPanelRecordCommand = 950;
inline constexpr int kPanelHelpCommand = 363;
inline constexpr int kPanelExitCommand = 57665;

// The faces of button n (1 to 7) side by side in one 156 × 40 picture: at
// rest, pressed, with the focus and disabled, at x = 0, 39, 78 and 117, read
// from "<folder>/<n>U.bmp", "<n>D.bmp", "<n>F.bmp" and "<n>X.bmp". A picture
// that is missing or unreadable leaves its place empty (transparent).
QImage LoadRecorderFaces(const std::filesystem::path& folder, int n);

// A 39 × 40 button that shows the slice of its faces for its state.
class RecorderFaceButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 39, kHeight = 40;

    RecorderFaceButton(QImage faces, QWidget* parent);
    QSize sizeHint() const override { return { kWidth, kHeight }; }
    // The x of the slice shown: 0 at rest, 39 pressed, 78 with the focus,
    // 117 disabled.
    int faceOffset() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_faces;
};

class CGlimpserDlg : public QDialog {
    Q_OBJECT
public:
    enum Button { kConfig, kRecord, kPlay, kStop, kPause, kHelp, kExit, kButtonCount };

    CGlimpserDlg(CaptureHost& host, RecorderPanelActions actions, const std::filesystem::path& programFolder,
        QWidget* parent = nullptr);

    RecorderFaceButton* button(Button which) const { return m_buttons[which]; }

private:
    void Clicked(Button which);

    CaptureHost& m_host;
    RecorderPanelActions m_actions;
    std::array<RecorderFaceButton*, kButtonCount> m_buttons {};
};

} // namespace kv
