/*
 * Turns a parsed command line into a request number, and the result of offering that request to a
 * live instance into a start plan. The caller hands the request over between the two calls.
 */
#include "shell/app/startup_plan.h"

#include "shell/app/single_instance.h"

namespace kv {

uint32_t HandOverRequest(const CommandLine& command)
{
    switch (command.kind) {
    case CommandLine::AddinConfig:
        return 0;
    case CommandLine::BeginRecord:
        return instance::kBeginSlideShow;
    case CommandLine::EndRecord:
        return instance::kEndSlideShow;
    case CommandLine::Other:
        return command.argument.empty() ? 0 : instance::kOpenFile;
    }
    return 0;
}

StartPlan PlanStart(const CommandLine& command, bool live, bool handedOver)
{
    if (command.kind == CommandLine::AddinConfig)
        return { StartPlan::OptionsSheet, false };
    if (live && handedOver)
        return { StartPlan::Exit, false };
    // Starts whose request was taken have returned above. A start without a path has request 0, so
    // next to a live instance it opens a full frame unregistered.
    const bool handOverFailed = live && HandOverRequest(command) != 0;
    switch (command.kind) {
    case CommandLine::EndRecord:
        return { StartPlan::Exit, false };
    case CommandLine::BeginRecord:
        return { StartPlan::HiddenFrame, !live || handOverFailed };
    default:
        return { StartPlan::FullFrame, !live || handOverFailed };
    }
}

} // namespace kv
