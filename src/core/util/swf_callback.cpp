/*
 * Builds the progress line by copying the format byte by byte, without handing it to a printf
 * function.
 */
#include "core/util/swf_callback.h"

namespace kv {

std::string FormatProgress(std::string_view format, int position, int total)
{
    std::string out;
    out.reserve(format.size() + 16);
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            char next = format[i + 1];
            if (next == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
            // With 3 and 10, "%d of %d (%d)" gives "3 of 10 (%d)": a third "%d" is copied as text.
            if (next == 'd' && used < 2) {
                out += std::to_string(used == 0 ? position : total);
                ++used;
                ++i;
                continue;
            }
        }
        out.push_back(format[i]);
    }
    return out;
}

} // namespace kv
