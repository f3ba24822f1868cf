// Waiting in tests for something another thread brings about: the GUI
// thread's events are delivered meanwhile, so messages posted to windows of
// the message layer arrive. Bounded by a generous limit, never a guess at
// how long the other thread needs.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace kvtest {

// Creates the program's QCoreApplication once; it lives for the whole test
// program.
inline void ensureCoreApplication(const char* programName = "kv_tests")
{
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = { name, nullptr };
    if (QCoreApplication::instance())
        return;
    snprintf(name, sizeof name, "%s", programName);
    new QCoreApplication(argc, argv);
}

// Delivers events until done() holds or limit has passed; done() as it then
// stands.
template <typename Done>
bool deliverEventsUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

} // namespace kvtest
