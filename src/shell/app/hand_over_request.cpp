/*
 * Writes and reads the requests that one instance sends another. Both directions ask
 * RequestCarriesPath whether a length and a path follow the number, so they agree on the layout.
 * The parser keeps no state: it is given all the bytes from the start again each time more arrive.
 */
#include "shell/app/hand_over_request.h"

#include "platform/bitmap_headers.h"
#include "shell/shell_messages.h"

namespace kv {

namespace {

// Lowest byte first on any machine: 0x0102 becomes 02 01 00 00.
void appendLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A file name is any bytes but zero: it need not be UTF-8, and control
// characters (a tab, an escape) are as legal in it as any other.
bool isPathBytes(std::string_view text)
{
    return text.find('\0') == std::string_view::npos;
}

} // namespace

bool RequestCarriesPath(uint32_t message)
{
    return message == WM_KV_OPENFILE;
}

// Checks no length: an empty or overlong path is encoded all the same, and the parser finds it
// Invalid.
std::vector<uint8_t> EncodeHandOverRequest(uint32_t message, std::string_view path)
{
    std::vector<uint8_t> bytes;
    appendLe32(bytes, message);
    if (RequestCarriesPath(message)) {
        appendLe32(bytes, uint32_t(path.size()));
        bytes.insert(bytes.end(), path.begin(), path.end());
    }
    return bytes;
}

HandOverRequestBytes ParseHandOverRequest(const uint8_t* data, size_t size)
{
    HandOverRequestBytes request;
    if (size < 4)
        return request;
    request.message = readLe32(data);
    if (!RequestCarriesPath(request.message)) {
        request.status = HandOverRequestBytes::Complete;
        request.used = 4;
        return request;
    }
    if (size < 8)
        return request;
    const uint32_t length = readLe32(data + 4);
    // Judged before the path has arrived, so a bad length is refused without waiting for its
    // bytes.
    if (length == 0 || length > kMaxHandedOverPath) {
        request.status = HandOverRequestBytes::Invalid;
        return request;
    }
    // The subtraction cannot wrap, as size is at least 8 here.
    if (size - 8 < length)
        return request;
    const std::string_view path(reinterpret_cast<const char*>(data + 8), length);
    if (!isPathBytes(path)) {
        request.status = HandOverRequestBytes::Invalid;
        return request;
    }
    request.path = path;
    request.status = HandOverRequestBytes::Complete;
    request.used = 8 + size_t(length);
    return request;
}

} // namespace kv
