// For test programs that play movies in-process through the player control
// on Qt WebEngine: prepares the player before any QApplication exists (call
// it from a static initialiser) and, when the tests run as root, switches off
// the browser engine's sandbox, which refuses to start as root.
#pragma once

#include "player/widgets/flash_player_widget.h"

#include <QByteArray>

#include <unistd.h>

namespace kvtest {

inline bool prepareWebPlayerTests()
{
    if (geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    kv::PrepareFlashPlayer();
    return true;
}

} // namespace kvtest
