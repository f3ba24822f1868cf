// The QApplication of the export tests' widgets (offscreen under test.sh).
#pragma once

#include <QApplication>

namespace kvtest {

inline QApplication& exportTestApp()
{
    static int argc = 1;
    static char name[] = "kv_export_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

} // namespace kvtest
