// What the user reads about the recording hotkeys in the recording window,
// the tray tips and the slide show's reminder: a key the desktop took by
// its name, one it did not as "not bound" and in no tip.
#include "shell/recording/recording_hotkeys.h"

#include <gtest/gtest.h>

namespace {

using kv::RecordingHotkeys;

RecordingHotkeys Keys(bool available, bool start, bool pause)
{
    RecordingHotkeys keys;
    keys.available = available;
    keys.bound[0] = start;
    keys.bound[1] = pause;
    keys.names[0] = "Ctrl+Alt+S";
    keys.names[1] = "Ctrl+Alt+P";
    return keys;
}

TEST(RecordingHotkeys, AKeyThatWasNotTakenIsNeverNamed)
{
    struct Case {
        const char* what;
        RecordingHotkeys keys;
        const char* line;
        const char* startName; // as the slide show's reminder shows it
        const char* startTip; // the tray tip; empty: none
        const char* pauseTip;
    };
    const Case cases[] = {
        { "both taken", Keys(true, true, true), "Start/Stop: Ctrl+Alt+S   Pause/Resume: Ctrl+Alt+P",
            "Ctrl+Alt+S", "Press Ctrl+Alt+S", "Press Ctrl+Alt+P" },
        { "start refused", Keys(true, false, true), "Start/Stop: not bound   Pause/Resume: Ctrl+Alt+P",
            "not bound", "", "Press Ctrl+Alt+P" },
        { "neither taken", Keys(true, false, false), "Start/Stop: not bound   Pause/Resume: not bound",
            "not bound", "", "" },
        { "no hotkeys on this desktop", Keys(false, true, true),
            "No recording hotkeys on this desktop: use these buttons.", "not bound", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv::RecordingHotkeysLine(c.keys), c.line);
        EXPECT_EQ(kv::HotkeyShownName(c.keys, 0), c.startName);
        EXPECT_EQ(kv::PressHotkeyTip(c.keys, 0), c.startTip);
        EXPECT_EQ(kv::PressHotkeyTip(c.keys, 1), c.pauseTip);
    }
}

} // namespace
