// User-visible texts of the export's windows, through the application's
// translation table.
#pragma once

#include "platform/app_services.h"

#include <QString>

#include <string>
#include <string_view>

namespace kv {

// The text with its first "%s" replaced by value; a text without one (a
// translation may drop it) stays as it is. No other conversion is read.
inline std::string WithValue(std::string text, std::string_view value)
{
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace kv
