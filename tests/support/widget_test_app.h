// The QApplication of a test program's widget tests (offscreen under
// test.sh), created on first use and kept for the whole test program.
#pragma once

#include <QApplication>

#include <stdexcept>

namespace kvtest {

inline QApplication& widgetTestApp()
{
    static int argc = 1;
    static char name[] = "kv_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        throw std::runtime_error("the test program made a QCoreApplication; widgets need a QApplication");
    return *app;
}

} // namespace kvtest
