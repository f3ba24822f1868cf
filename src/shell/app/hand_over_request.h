// The bytes a second start sends to the registered instance: the 4-byte
// request number, and for the open request the project's path after it (a
// 4-byte length, then the path's bytes, UTF-8 or not, as the file system
// names the file). Numbers are little-endian.
// The path travels with its request, so that two starts close together each
// have their own project opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The longest path an open request carries, in bytes.
inline constexpr size_t kMaxHandedOverPath = 4096;

struct HandOverRequestBytes {
    enum Status {
        Incomplete, // more bytes are to come
        Invalid, // never a request: refuse it
        Complete,
    };
    Status status = Incomplete;
    uint32_t message = 0;
    std::string path; // the open request's path
    size_t used = 0; // the bytes the request took, when complete
};

// Whether a request carries a path.
bool RequestCarriesPath(uint32_t message);

// The bytes of a request; path is used only by the request that carries one.
std::vector<uint8_t> EncodeHandOverRequest(uint32_t message, std::string_view path = {});

// Reads a request from the bytes received so far. A path must hold 1 to
// kMaxHandedOverPath bytes, none of them zero; control characters are part of
// the name like any other byte.
HandOverRequestBytes ParseHandOverRequest(const uint8_t* data, size_t size);

} // namespace kv
