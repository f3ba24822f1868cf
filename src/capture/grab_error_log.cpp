/*
 * Turns a grab's result into one message-log line, leaving out the name on success.
 */
#include "capture/grab_error_log.h"

#include "core/util/msglog.h"

namespace kv {

std::string LogDirectDrawError(const char* context, const GrabResult& result)
{
    return msglog_add("%s :%s\n", context, result.ok ? "" : result.name.c_str());
}

} // namespace kv
