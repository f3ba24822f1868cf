// The loading screen of an exported movie: the project's loading screen
// (its backdrop, the objects of the loading-screen scene and the growing bar
// "sbar") shown over the canvas while the movie loads, until the share of the
// movie set as the stage script's `loaded` percentage has arrived.
//
// The screen is one clip, "kvload", placed in the movie's first frame above
// everything else; it adds no frame, so every frame number of the movie (go-to
// targets, stop frames, the play bar's frames, the large-movie split) stays as
// it is. The clip loops over its first two frames; the script of its second
// frame (HFActionLoadingScript) scales the bar to the share loaded and, once
// `loaded` percent is there, hides the clip (after a fade when the loading
// screen asks for one) and lets the movie play. The first frame's own script
// (the same class) hides the clip at once when the movie is already there,
// and without a play bar stops the main timeline while it waits. With a play
// bar the bar's own frames do the waiting (swf/swf_playbar_frames.h), and the
// loading screen stands in the frame before them. In a movie long enough to
// be split into clips the screen stands in the first clip, whose timeline its
// scripts then stop and play instead of the main timeline's.
//
// Runs on the export's worker thread, on the export's copy of the project.
#pragma once

#include "platform/geom.h"
#include "swf/hf/hf_action.h"
#include "swf/hf/hf_object.h"

#include <cstdint>

namespace kv {

class SRectBar;
class glimpser;
struct SwfExportState;

// Instance names and depth of the loading screen in the movie.
inline constexpr const char* kLoadingClipName = "kvload";
inline constexpr const char* kLoadingBarName = "sbar";
inline constexpr int32_t kLoadingClipDepth = 65535;

// The bar that grows while the movie loads: a clip of one frame holding the
// bar's rectangle, placed with the name "sbar" at its rectangle's top left
// and an x scale of 0 (the loading script sets the scale).
class HRectClip : public HFObject {
public:
    // bar: the project's loading bar, whose inner rectangle (inside its
    // border and the bar's own outline) and bar colours the clip takes; null
    // gives white colours and an empty rectangle. origin: the canvas's top
    // left, movie pixels.
    HRectClip(const SRectBar* bar, Point origin);
    // Defines the shape and the clip the first time, then places the clip.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

    // The bar at full length, twips relative to the canvas (empty: no bar).
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t fillColour = 0xFFFFFFFF; // colour << 8 | alpha
    uint32_t lineColour = 0xFFFFFFFF;
    int32_t lineWidth = 0; // pixels

private:
    uint16_t m_clipId = 0;
};

// The loading check. Both forms compare the frames loaded × 100 with
// `_root.loaded` × the total frames (the test the play bar's own wait
// makes), reading the main timeline's frames.
class HFActionLoadingScript : public HFAction {
public:
    enum class Form {
        // The main timeline's first frame: when loaded, hide and stop the
        // loading clip; else stop this timeline when stopWhileLoading.
        FrameEntry,
        // The loading clip's second frame: scale "sbar" to the share
        // loaded; when loaded, hide and stop the clip (or play on into its
        // fade) and, with resume, play the timeline holding it; else go back
        // one frame and play (a loop over the clip's first two frames).
        ClipLoop,
    };
    HFActionLoadingScript(Form form, bool stopWhileLoading, bool resume, bool fade);
    // Does nothing: the script belongs in frame scripts only.
    void AddToList(ButtonCondAction& condition) override;
    void AddToDoAction(FCTDoAction& doAction) override;

private:
    Form m_form;
    bool m_stopWhileLoading;
    bool m_resume;
    bool m_fade;
};

// True when the movie gets a loading screen: the project has one
// (loading_screen_on is 1) and a loading percentage (not 0).
bool WantsLoadingScreen(const glimpser& project);

// Adds the loading screen to the movie that s holds, once everything else is
// in it (after AddMovieContents): its definitions, the clip's placement and
// the first frame's check go into stage frame 0 after the stage script and
// before the play bar. Pictures, buttons, groups and sounds of the
// loading-screen scene are left out (logged). Returns false, adding nothing,
// when the project wants no loading screen.
bool AddLoadingScreen(SwfExportState& s, glimpser& project);

} // namespace kv
