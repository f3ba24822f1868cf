// For test programs that play movies in-process through the player control
// on Qt WebEngine: prepares the player before any QApplication exists (call
// it from a static initialiser) and, when the tests run as root, switches off
// the browser engine's sandbox, which refuses to start as root.
//
// A test that plays a movie calls webPlayerTestApp() for its QApplication:
// after the last test that application is destroyed, which shuts the
// browser engine down as the programs do at their end. Left running, the
// engine's GPU thread may still be drawing while the libraries unload at
// exit, and the test program crashes after its tests passed.
#pragma once

#include "player/widgets/flash_player_widget.h"
#include "support/widget_test_app.h"

#include <QByteArray>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

namespace kvtest {

namespace detail {

inline bool g_webPlayerUsed = false;

class WebPlayerAppEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_webPlayerUsed)
            delete QCoreApplication::instance();
    }
};

} // namespace detail

inline bool prepareWebPlayerTests()
{
    ::testing::AddGlobalTestEnvironment(new detail::WebPlayerAppEnd);
    if (geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    kv::PrepareFlashPlayer();
    return true;
}

inline QApplication& webPlayerTestApp()
{
    detail::g_webPlayerUsed = true;
    return widgetTestApp();
}

} // namespace kvtest
