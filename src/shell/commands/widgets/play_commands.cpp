// Play, Pause and the position commands of the active editing view. The
// position commands wait while the project plays; Play itself stops a
// running playback. Exceptions of the view end the command, never the program.
#include "core/util/msglog.h"
#include "platform/message_bus.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/shell_messages.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"

#include <exception>

namespace kv {

namespace {

// Play and Pause are among the frame's own ids (main_frame_commands.h).
enum : int {
    ID_BEGINNING = 32779,
    ID_END = 32780,
    ID_STEP_FORWARD = 32781,
    ID_STEP_BACKWARD = 32782,
    ID_REWIND = 32935,
    ID_FAST_FORWARD = 32936,
};

// What the rules ask of the active view: shown (a document and its screen
// image), playing or not, the movie scene.
struct ViewRule {
    enum Playing { Any, Yes, No } playing = No;
    bool movieScene = true;
    bool (*also)(const CCamView&) = nullptr;
};

} // namespace

void InstallPlayCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    auto add = [f, &table](int id, void (*run)(CCamView&), ViewRule rule) {
        table.SetHandler(
            id,
            [f, id, run] {
                CCamView* view = f->activeView();
                if (!view)
                    return;
                try {
                    run(*view);
                } catch (const std::exception& e) {
                    msglog_add("command %d: %s\n", id, e.what());
                }
                if (id == ID_PLAY || id == ID_PAUSE)
                    f->UpdatePlayButton();
            },
            [f, rule] {
                const CCamView* v = f->activeView();
                const bool on = v && v->IsReady() && (!rule.movieScene || v->GetScene() == kSceneMovie)
                    && (rule.playing == ViewRule::Any || v->IsPlaying() == (rule.playing == ViewRule::Yes))
                    && (!rule.also || rule.also(*v));
                return CommandState { on, false };
            });
    };
    add(ID_PLAY, [](CCamView& v) { v.IsPlaying() ? v.StopPlayback() : v.Play(); }, { ViewRule::Any });
    add(ID_PAUSE, [](CCamView& v) { v.StopPlayback(); }, { ViewRule::Yes, false });
    add(ID_BEGINNING, [](CCamView& v) { v.GoToStart(); }, {});
    add(ID_END, [](CCamView& v) { v.GoToEnd(); }, {});
    add(ID_STEP_FORWARD, [](CCamView& v) { v.StepForward(); },
        { ViewRule::No, true, [](const CCamView& v) { return !v.IsAtEnd(); } });
    add(ID_STEP_BACKWARD, [](CCamView& v) { v.StepBackward(); },
        { ViewRule::No, false, [](const CCamView& v) { return !v.IsAtStart(); } });
    add(ID_REWIND, [](CCamView& v) { v.StepBackward(); }, {});
    add(ID_FAST_FORWARD, [](CCamView& v) { v.StepForward(); }, {});

    // The frame hears of every start and end of a playback as a posted
    // message, which also reaches it while it is being taken down.
    const WindowId window = frame.windowId();
    SetPlayStateListener([window] { PostMessage(window, WM_KV_PLAYSTATE, 0, 0); });
}

} // namespace kv
