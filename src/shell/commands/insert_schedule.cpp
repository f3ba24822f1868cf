/*
 * Holds at most one insert command in m_command, with 0 as the empty state: Schedule fills it and
 * Take empties it.
 */
#include "shell/commands/insert_schedule.h"

namespace kv {

int InsertSchedule::ToolOf(int commandId)
{
    switch (commandId) {
    case 32796: // note
    case 32981: // colourful note
        return 13;
    case 32797: // button
        return 15;
    case 32803: // text
        return 12;
    case 32804: // sound
        return 16;
    case 32806: // images
        return 14;
    default:
        return 0;
    }
}

bool InsertSchedule::Schedule(int commandId)
{
    // ToolOf doubles as the check here: its 0 marks an id that must not be stored.
    if (m_command != 0 || ToolOf(commandId) == 0)
        return false;
    m_command = commandId;
    return true;
}

int InsertSchedule::Take()
{
    const int command = m_command;
    m_command = 0;
    return command;
}

} // namespace kv
