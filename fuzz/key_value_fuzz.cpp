// Key/value text (note-skin files) read from untrusted bytes: every line
// parsed, every value looked up as text, integer and rectangle.
#include "core/util/parse.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::Parse parse(reinterpret_cast<const char*>(data), size);
    for (const kv::Parse::Pair& pair : parse.pairs()) {
        std::string value;
        int number = 0;
        (void)parse.GetValue(pair.key, value);
        (void)parse.GetInt(pair.key, number);
        (void)kv::Parse::GetRect(value);
    }
    return 0;
}
