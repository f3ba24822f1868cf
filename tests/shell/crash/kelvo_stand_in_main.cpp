// A stand-in for the kelvo program in the crash tests: it starts as kelvo's
// main() does as far as the crash report goes, and has nothing else.
#include <QApplication>

#include "shell/crash/crash_handler.h"
#include "shell/widgets/crash_switches.h"

int main(int argc, char** argv)
{
    kv::InstallCrashHandlers(argc, argv);
    QApplication app(argc, argv);
    if (const auto code = kv::RunCrashSwitches(QCoreApplication::arguments()))
        return *code;
    return 2; // no switch of the crash report: nothing to do
}
