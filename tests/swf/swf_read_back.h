// Tags written by the writer, read back by the tests' own SWF reader (which
// shares no code with the writer).
#pragma once

#include "support/swf_reader.h"
#include "support/swf_tag_decoder.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace kvtest {

// The tags as the reader decodes them; reader problems fail the test.
inline std::vector<SwfTag> ReadBack(std::span<const kv::FObj* const> tags)
{
    kv::SWFStream out;
    for (const kv::FObj* tag : tags)
        tag->Write(out);
    out.WriteWord(0); // End
    const std::vector<uint8_t> bytes = out.ToBytes();
    std::vector<std::string> problems;
    std::vector<SwfTag> read = readSwfTagList(bytes, 0, 8, 0, problems);
    if (!read.empty() && read.back().code == swfcode::End)
        read.pop_back();
    for (const std::string& p : problems)
        ADD_FAILURE() << "reader: " << p;
    return read;
}

inline std::vector<SwfTag> ReadBack(std::initializer_list<const kv::FObj*> tags)
{
    return ReadBack(std::span<const kv::FObj* const>(tags.begin(), tags.size()));
}

// One tag read back; its decoded body of type T (null, with a failure, when
// the reader did not decode it as T).
template <class T> T ReadBackAs(const kv::FObj& tag)
{
    std::vector<SwfTag> read = ReadBack({ &tag });
    if (read.size() != 1 || !read[0].as<T>()) {
        ADD_FAILURE() << "tag not read back as expected";
        return T {};
    }
    return *read[0].as<T>();
}

} // namespace kvtest
