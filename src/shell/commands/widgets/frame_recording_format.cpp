/*
 * Copies the frame's sound bits, rate and source into the dialogs once, then leaves them a
 * callback that writes a changed format back through a stored frame pointer, so the frame must
 * outlive the dialogs.
 */
#include "dialogs/widgets/program_object_dialogs.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"

namespace kv {

void UseFrameRecordingFormat(ProgramObjectDialogs& dialogs, CMainFrame& frame)
{
    const RecordSettings& r = frame.recordSettings();
    dialogs.recordingFormat = { r.soundBits, r.soundRate, r.soundSource };
    CMainFrame* f = &frame;
    dialogs.recordingFormatChanged = [f](const SoundChoice& format) {
        RecordSettings& edit = f->recordSettingsForEdit();
        edit.soundBits = format.bits;
        edit.soundRate = format.rate;
        edit.soundSource = format.source;
    };
}

} // namespace kv
