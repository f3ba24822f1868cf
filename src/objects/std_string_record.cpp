/*
 * Writes a string as its byte count and raw bytes, and reads it back with embedded zero bytes
 * intact.
 */
#include "objects/std_string_record.h"

#include "platform/archive.h"

namespace kv {

void WriteStdString(Archive& ar, std::string_view s)
{
    ar.writeInt32(int32_t(s.size()));
    ar.writeBytes(s.data(), s.size());
}

std::string ReadStdString(Archive& ar)
{
    const int32_t length = ar.readInt32();
    // Checked before the cast below, which would turn -1 into a huge unsigned size.
    if (length < 0)
        throw ArchiveException(ArchiveException::Cause::BadData, "ReadStdString: negative length");
    const std::vector<uint8_t> bytes = ar.readBlock(uint64_t(length));
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kv
