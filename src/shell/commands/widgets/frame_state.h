// The program's state as the command rules read it, taken from the main
// frame, its active view and the timeline; and the frame's hook-up of the
// rules and of the command filter. GUI thread only.
#pragma once

#include "shell/commands/command_rules.h"

namespace kv {

class CMainFrame;

FrameState CaptureFrameState(CMainFrame& frame);

// Gives the frame's command table the rules of command_rules.h and the
// filter that stops a running playback before any command but the play
// commands.
void InstallCommandRules(CMainFrame& frame);

} // namespace kv
