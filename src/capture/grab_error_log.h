// Message-log lines for grabs that failed.
#pragma once

#include "platform/grabber.h"

#include <string>

namespace kv {

// Adds "<context> :<error name>" to the message log (the error name is empty
// for a grab that succeeded) and returns the line.
std::string LogDirectDrawError(const char* context, const GrabResult& result);

} // namespace kv
