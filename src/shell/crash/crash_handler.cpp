#include "shell/crash/crash_handler.h"

namespace kv {

void InstallCrashHandlers(int, char**)
{
}

} // namespace kv
