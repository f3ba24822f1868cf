/*
 * Ties New and the recording commands to the frame's own methods and enables them by the recording
 * control's state. The handlers only forward; the rules here decide when a command is offered,
 * going from armed to recording, and between recording and paused.
 */
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/recording/recording_control.h"
#include "shell/widgets/main_frame.h"

namespace kv {

namespace {

enum RecordCommand : int {
    ID_START_RECORD = 154,
    ID_PAUSE_RECORD = 155,
    ID_RESUME_RECORD = 156,
    ID_STOP_RECORD = 32790,
};

} // namespace

void InstallRecordCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    // Wraps a rule into a state query. The rule is copied into the result, which outlives this
    // function, and is asked anew at each query.
    auto when = [f](auto rule) {
        return [f, rule] { return CommandState { rule(f->recordingControl()), false }; };
    };
    // A new project is not begun while a recording runs or finishes.
    table.SetHandler(
        ID_FILE_NEW, [f] { f->OnFileNew(); },
        when([](RecordingControl& c) { return !c.running() && !c.stopping(); }));
    table.SetHandler(
        ID_START_RECORD, [f] { f->StartRecording(); },
        when([](RecordingControl& c) { return c.state() == kRecordArmed && c.armed(); }));
    table.SetHandler(
        ID_PAUSE_RECORD, [f] { f->PauseRecording(); },
        when([](RecordingControl& c) { return c.state() == kRecording && c.running(); }));
    table.SetHandler(
        ID_RESUME_RECORD, [f] { f->ResumeRecording(); },
        when([](RecordingControl& c) { return c.state() == kRecordPaused && c.running(); }));
    // Same rule as Pause: while paused, Resume is enabled and Stop is not.
    table.SetHandler(
        ID_STOP_RECORD, [f] { f->StopRecording(); },
        when([](RecordingControl& c) { return c.state() == kRecording && c.running(); }));
}

} // namespace kv
