/*
 * Builds the hotkey texts; one check decides for each whether a key may be named.
 */
#include "shell/recording/recording_hotkeys.h"

#include "core/util/fill_text.h"
#include "platform/app_services.h"

namespace kv {

namespace {

// The range test guards the index: a `which` other than 0 or 1 counts as not taken.
bool Taken(const RecordingHotkeys& keys, int which)
{
    return keys.available && (which == 0 || which == 1) && keys.bound[which];
}

} // namespace

std::string HotkeyShownName(const RecordingHotkeys& keys, int which)
{
    return Taken(keys, which) ? keys.names[which] : Translated("not bound");
}

std::string RecordingHotkeysLine(const RecordingHotkeys& keys)
{
    if (!keys.available)
        return Translated("No recording hotkeys on this desktop: use these buttons.");
    // One arg call fills both places, so a %2 within the first name stays as it is.
    return TranslatedQ("Start/Stop: %1   Pause/Resume: %2")
        .arg(QString::fromStdString(HotkeyShownName(keys, 0)),
            QString::fromStdString(HotkeyShownName(keys, 1)))
        .toStdString();
}

std::string PressHotkeyTip(const RecordingHotkeys& keys, int which)
{
    return Taken(keys, which) ? FillText(Translated("Press %s"), { keys.names[which] }) : std::string();
}

} // namespace kv
