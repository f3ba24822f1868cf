// The QApplication of the start-up tests (offscreen under test.sh), created
// on first use and kept for the whole test program.
#pragma once

#include <QApplication>
#include <QElapsedTimer>

namespace kvtest {

inline QApplication& startupTestApp()
{
    static int argc = 1;
    static char name[] = "kv_shell_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Processes events until done() holds or timeoutMs passed; returns done().
template <typename Done> bool processEventsUntil(Done done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace kvtest
