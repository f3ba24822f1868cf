// The QApplication of the frame's widget tests (the one the widget tests
// share, offscreen under test.sh), and a wait for posted messages.
#pragma once

#include "export/widgets/widget_test_app.h"

#include <QDeadlineTimer>

#include <functional>

namespace kvtest {

inline QApplication& frameTestApp()
{
    return exportTestApp();
}

// Runs the event loop until the condition holds; false after 10 seconds.
inline bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

} // namespace kvtest
