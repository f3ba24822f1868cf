// A second start's request read from untrusted bytes, as the registered
// instance reads it: every prefix, and what it reads comes back the same when
// written and read again.
#include "platform/text_codec.h"
#include "shell/app/hand_over_request.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (size_t n = 0; n <= size && n <= 16; ++n)
        (void)kv::ParseHandOverRequest(data, n);
    const kv::HandOverRequestBytes read = kv::ParseHandOverRequest(data, size);
    if (read.status != kv::HandOverRequestBytes::Complete)
        return 0;
    if (read.used > size || read.path.size() > kv::kMaxHandedOverPath || !kv::isValidUtf8(read.path))
        std::abort();
    const std::vector<uint8_t> written = kv::EncodeHandOverRequest(read.message, read.path);
    const kv::HandOverRequestBytes again = kv::ParseHandOverRequest(written.data(), written.size());
    if (again.status != kv::HandOverRequestBytes::Complete || again.message != read.message
        || again.path != read.path || again.used != read.used)
        std::abort();
    return 0;
}
