// The deferred insertion of the objects that open a dialog first (note,
// button, text, sound, images, colourful note): the command only schedules
// it, and the dialog opens once the menu or key that asked for it is done
// (the frame runs the pending insertion kInsertDelayMs later). While one is
// pending, further insert commands are ignored. GUI thread only.
#pragma once

namespace kv {

inline constexpr int kInsertDelayMs = 100;

class InsertSchedule {
public:
    // The tool mode the command shows at once; 0 for a command that is not
    // a dialog insertion.
    static int ToolOf(int commandId);

    // Stores the command; false (nothing stored) while another is pending or
    // for a command that is not a dialog insertion.
    bool Schedule(int commandId);
    bool pending() const { return m_command != 0; }
    // The pending command, cleared; 0 when none.
    int Take();
    void Clear() { m_command = 0; }

private:
    int m_command = 0;
};

} // namespace kv
