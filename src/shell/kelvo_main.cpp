// The program Kelvo.
#include <QApplication>

#include <string>
#include <vector>

#include "platform/wayland/sway_focus_watcher.h"
#include "player/widgets/flash_player_widget.h"
#include "shell/app/kelvo_app_services.h"
#include "shell/app/qt_platform.h"
#include "shell/app/widgets/kelvo_app.h"
#include "shell/crash/crash_handler.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/crash_switches.h"

namespace {

// The crash report's own processes show translated windows too; they end
// before the start-up sequence that normally loads the table.
bool HasCrashWindowSwitch(const QStringList& args)
{
    return args.contains(QLatin1String(kv::kCrashReportSwitch))
        || args.contains(QLatin1String(kv::kCrashMessageSwitch));
}

} // namespace

int main(int argc, char** argv)
{
    kv::InstallCrashHandlers(argc, argv);
    kv::PrepareFlashPlayer();
    kv::ChooseQtPlatform();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (HasCrashWindowSwitch(args)) {
        kv::KelvoAppServices services;
        kv::AppServices* previous = kv::setAppServices(&services);
        kv::LoadProgramTranslation(
            kv::translationTable(), services.GetDataFolder(), services.GetProgramFolder());
        const std::optional<int> code = kv::RunCrashSwitches(args);
        kv::setAppServices(previous);
        kv::translationTable().FreeTranslationTable();
        if (code)
            return *code;
    } else if (std::optional<int> code = kv::RunCrashSwitches(args)) {
        return *code;
    }
    // Natively on sway the recording window gives the focus back to the
    // program the user worked in last: sway is watched from the start.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        kv::SwayFocusWatcher::ofProcess();
    // QApplication took its own arguments out of argv; the rest are the
    // bytes given, which QApplication::arguments() would decode as text.
    return kv::RunKelvo(app, std::vector<std::string>(argv + 1, argv + argc));
}
