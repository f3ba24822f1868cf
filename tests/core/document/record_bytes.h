// Builders of record bytes for the document tests, written byte by byte from
// the record layouts and sharing nothing with the writers they check, and the
// project-file fixtures of tests/data/kvr (written by tests/tools/kvr_fixtures.py).
#pragma once

#include "platform/archive.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvtest {

class Bytes {
public:
    Bytes& u8(uint32_t v);
    Bytes& u16(uint32_t v);
    Bytes& i32(int64_t v);
    Bytes& rect(int32_t l, int32_t t, int32_t r, int32_t b) { return i32(l).i32(t).i32(r).i32(b); }
    Bytes& raw(const std::vector<uint8_t>& data);
    // A one-byte-prefixed string (archive string below 255 bytes, short text).
    Bytes& text(const std::string& s);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    operator const std::vector<uint8_t>&() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A 32-bit bitmap as stored in an archive: file header, 40-byte information
// header, bottom-up bits whose byte i is (seed + 29 i) mod 256.
std::vector<uint8_t> storedDib32(int32_t width, int32_t height, int seed);

std::vector<uint8_t> fromHex(const QString& hex);

// Reading the record throws ArchiveException with the cause.
template <typename Record>
void expectReadThrows(Record& record, const std::vector<uint8_t>& bytes, kv::ArchiveException::Cause cause)
{
    kv::Archive in = kv::Archive::forReading(bytes);
    try {
        record.serialize(in);
        ADD_FAILURE() << "read a damaged record";
    } catch (const kv::ArchiveException& e) {
        EXPECT_EQ(e.cause(), cause) << e.what();
    }
}

// The shape bitmap of the built-in arrow as a cursor record stores it.
std::vector<uint8_t> arrowShape();

// The bytes a record's serialize writes; the write must succeed.
template <typename Record> std::vector<uint8_t> written(Record& record)
{
    kv::Archive ar = kv::Archive::forWriting();
    EXPECT_TRUE(record.serialize(ar));
    return ar.takeBytes();
}

// One fixture: the stored file, its expectations and the offsets of the frame
// records in the file (the frame count field ends at frames.front()).
struct KvrFixture {
    std::string name;
    int version = 0;
    std::vector<uint8_t> file;
    QJsonObject document;
    std::vector<uint64_t> frameEnds; // end of each frame record; begins at framesStart
    uint64_t framesStart = 0;
    // What saving the loaded document writes, with the built-in arrow's
    // cursor records put in (the folder placeholder stays).
    std::vector<uint8_t> saved;
};

// Every fixture whose load succeeds, with its frames complete.
std::vector<KvrFixture> loadKvrFixtures();

} // namespace kvtest
