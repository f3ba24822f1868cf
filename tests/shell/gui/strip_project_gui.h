// Kelvo started on a project whose every frame is a whole new picture, 500 ms
// apart, with the timeline strip found on the screen: the GUI tests of the
// strip and of playback drive it as a user does and check what the strip and
// the editing view show. Screenshots stay in the test's output folder.
#pragma once

#include "core/document/glimpser.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "views/timeline/timeline_scale.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

namespace stripproject {

constexpr int kWidth = 160, kHeight = 120;
constexpr uint32_t kStart = 20000; // the movie's start, ms
constexpr uint32_t kFrameStep = 500; // a new picture every 500 ms

// Frame k's picture: every pixel differs from its neighbours and from the
// same pixel of every other frame.
QImage FrameImage(int k);

// Saves folder/strip/strip.kvr: `frames` whole pictures, 500 ms apart, the
// movie ending 500 ms after the last; stop flags at the given times (ms from
// the movie's start) and the play speed.
std::filesystem::path MakeProject(const std::filesystem::path& folder, int frames,
    const std::vector<uint32_t>& stopFlags = {}, double playSpeed = 1.0);

int Luma(QRgb c);
// The strip's light face, its dark-face lines and ticks, and what its
// inverting marks (position line, range band) make of the face.
bool Light(QRgb c);
bool Ink(QRgb c);
bool Inverted(QRgb c);

// Where the strip lies on the screen. The name column keeps its default
// width and the ruler its origin 0.
struct StripOnScreen {
    QRect rect; // the strip's client area on the screen
    kv::TimelineScale scale;

    int x(uint32_t t) const { return rect.left() + scale.XOf(t); }
    // A point on the ruler below the second labels at the time's x.
    QPoint at(uint32_t t) const { return { x(t), rect.top() + 19 }; }
};
std::optional<StripOnScreen> FindStrip(const QImage& shot);

// What the user expects: the play position, and the selected range when
// one is shown.
struct Expected {
    uint32_t position = 0;
    std::optional<std::pair<uint32_t, uint32_t>> range;
};
// Columns of the ruler's row 19 that do not look as the expected position
// line and range band make them look; empty when all agree.
std::string StripMismatch(const QImage& shot, const StripOnScreen& strip, const Expected& e);

} // namespace stripproject

class StripProjectGui : public testing::Test {
protected:
    explicit StripProjectGui(int frames, std::vector<uint32_t> stopFlags = {}, double playSpeed = 1.0)
        : m_frames(frames)
        , m_stopFlags(std::move(stopFlags))
        , m_playSpeed(playSpeed)
    {
    }
    // Starts Kelvo on the project and waits for its first frame and the strip.
    void SetUp() override;
    // Ends Kelvo as a user would: the main window closed, and the question
    // whether to save the changed project answered No.
    void TearDown() override;

    std::string display() const { return m_display->name(); }
    bool xdotool(std::vector<std::string> args);
    // The frame in force at t (ms from the movie's start).
    int FrameAt(uint32_t t) const;
    // The program's own composition of the time in an 800 × 600 view, cut
    // to the movie and its surroundings, and where in it the frame lies.
    std::pair<QImage, QPoint> ComposedView(uint32_t t);
    // Waits until the screen shows what the user expects: the position line
    // and the range band on the strip, and in the view the program's own
    // composition of the position's time.
    void ExpectShown(const stripproject::Expected& e, const std::string& shotName);

    const int m_frames;
    const std::vector<uint32_t> m_stopFlags;
    const double m_playSpeed;
    std::filesystem::path m_folder;
    std::filesystem::path m_project;
    kv::glimpser m_document;
    std::vector<QImage> m_pictures;
    std::unique_ptr<GuiDisplay> m_display;
    std::unique_ptr<GuiProgram> m_kelvo;
    std::optional<stripproject::StripOnScreen> m_strip;
    QPoint m_framePlace; // where the view shows the recorded frames on the screen
    std::vector<xdo::WindowId> m_windows;
};

} // namespace kvtest
