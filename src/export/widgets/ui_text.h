// User-visible texts of the export's windows, through the application's
// translation table.
#pragma once

#include "platform/app_services.h"

#include <QString>

#include <initializer_list>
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

// The text with its "%s" replaced by the values in order, each looked for
// after the value before it (a value's own "%s" stays as it is).
inline std::string WithValues(std::string text, std::initializer_list<std::string_view> values)
{
    size_t from = 0;
    for (std::string_view value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

} // namespace kv
