// The program Kelvo.
#include <QApplication>

#include "shell/app/widgets/kelvo_app.h"
#include "shell/crash/crash_handler.h"
#include "shell/widgets/crash_switches.h"

int main(int argc, char** argv)
{
    kv::InstallCrashHandlers(argc, argv);
    QApplication app(argc, argv);
    if (std::optional<int> code = kv::RunCrashSwitches(QApplication::arguments()))
        return *code;
    return kv::RunKelvo(app);
}
