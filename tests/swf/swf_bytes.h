// Small helpers for the SWF writer tests: bytes as spaced hex text, so that
// expected bytes read as in the format's tables and failures show both sides.
#pragma once

#include "swf/swf_button_cond_action.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvtest {

inline std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return out;
}

// Everything the stream stands for, external blocks included.
inline std::string Hex(const kv::SWFStream& stream)
{
    return Hex(stream.ToBytes());
}

// The complete record a tag writes.
inline std::string TagHex(const kv::FObj& tag)
{
    kv::SWFStream out;
    tag.Write(out);
    return Hex(out);
}

// The bytes of a script's records in order.
inline std::string ActionsHex(const kv::FActionList& list)
{
    kv::SWFStream out;
    for (const auto& record : list)
        record->Write(out);
    return Hex(out);
}

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace kvtest
