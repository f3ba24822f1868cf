// Helpers of the object tests: an object's record as bytes and back, and an
// exported stage read back by the tests' own SWF reader.
#pragma once

#include "objects/s_action.h"
#include "objects/shap.h"
#include "platform/archive.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

using Bytes = std::vector<uint8_t>;

// The record an object (a shape, an image item, an action) writes.
template <class Object> Bytes storeRecord(Object& object, int version = 20)
{
    kv::Archive ar = kv::Archive::forWriting();
    object.Serialize(ar, version);
    return ar.takeBytes();
}

// An action's event: its kind, value and up to three texts.
inline std::unique_ptr<kv::SEvent> eventRecord(
    uint8_t kind, int32_t value = 0, std::string a = {}, std::string b = {}, std::string c = {})
{
    auto e = std::make_unique<kv::SEvent>();
    e->kind = kind;
    e->value = value;
    e->text1 = std::move(a);
    e->text2 = std::move(b);
    e->text3 = std::move(c);
    return e;
}

// Reads the bytes into a new object of the kind; `left` receives the bytes
// the record did not take. Throws ArchiveException as the reader does.
template <class T> std::unique_ptr<T> loadRecord(const Bytes& bytes, int version, uint64_t* left = nullptr)
{
    auto object = std::make_unique<T>(0, 0);
    kv::Archive ar = kv::Archive::forReading(bytes);
    object->Serialize(ar, version);
    if (left)
        *left = ar.remaining();
    return object;
}

inline SwfFile writtenStage(kv::HFStage& stage, const TempDir& dir, const char* name = "movie.swf")
{
    const auto path = dir / name;
    EXPECT_TRUE(stage.WriteMovie(path));
    return readSwfFile(path.string());
}

} // namespace kvtest
