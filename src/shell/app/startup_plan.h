// What a start does with its command line and a possibly running instance:
// hand the request over and end, or become an instance with a main frame.
// Plain decisions, so that start-up's paths are tested without windows.
#pragma once

#include "shell/app/command_line.h"

#include <cstdint>

namespace kv {

// The request handed to a live instance (its message number), or 0 when
// this command line hands nothing over: the add-in options, and a start
// without a project path.
uint32_t HandOverRequest(const CommandLine& command);

struct StartPlan {
    enum Outcome {
        Exit, // no window: the request was handed over, or nothing is to be done
        OptionsSheet, // the add-in's options sheet alone
        HiddenFrame, // a hidden main frame that starts the slide-show recording
        FullFrame, // the splash, the main frame, then the project path when given
    };
    Outcome outcome = Exit;
    // Become the registered instance: when no instance was live, or when the
    // hand-over to it failed. A start without a path next to a live
    // instance runs without taking its place.
    bool registerInstance = false;
};

// live: a registered instance answered. handedOver: it took this start's
// request (false when there was none to hand over).
StartPlan PlanStart(const CommandLine& command, bool live, bool handedOver);

} // namespace kv
