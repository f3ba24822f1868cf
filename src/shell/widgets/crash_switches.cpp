#include "shell/widgets/crash_switches.h"

namespace kv {

std::optional<int> RunCrashSwitches(const QStringList&)
{
    return std::nullopt;
}

} // namespace kv
