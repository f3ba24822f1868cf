// Archive strings and scalars read from untrusted bytes.
#include "platform/archive.h"

#include <cstdint>

// Reads a string and a short text in turn until the bytes run out or an ArchiveException ends the
// input as a normal result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::Archive ar = kv::Archive::forReading(std::span<const uint8_t>(data, size));
    try {
        while (ar.remaining() > 0) {
            (void)ar.readString();
            (void)ar.readShortText();
        }
    } catch (const kv::ArchiveException&) {
    }
    return 0;
}
