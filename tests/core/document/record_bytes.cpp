/*
 * Builds the byte sequences that the document tests compare records with, and loads the stored
 * project files they read back. The appenders of one builder grow a single vector, and the wider
 * integers pass through u8, so they come out little-endian whatever the host. The fixture loader
 * joins a JSON description with its binary file and uses the same builder to splice arrow records
 * into the expected save.
 */
#include "record_bytes.h"

#include "core/document/cursor_item.h"
#include "core/imaging/bitmap_serialize.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kvtest {

Bytes& Bytes::u8(uint32_t v)
{
    m_bytes.push_back(uint8_t(v));
    return *this;
}

Bytes& Bytes::u16(uint32_t v)
{
    return u8(v).u8(v >> 8);
}

Bytes& Bytes::i32(int64_t v)
{
    // The int64_t parameter takes negative and large unsigned values alike, and the low 32 bits
    // are kept: -5 becomes 0xFFFFFFFB, stored as FB FF FF FF.
    const uint32_t u = uint32_t(v);
    return u16(u).u16(u >> 16);
}

Bytes& Bytes::raw(const std::vector<uint8_t>& data)
{
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    return *this;
}

Bytes& Bytes::text(const std::string& s)
{
    // The length has a single byte, so an empty string is just one 0, and 256 characters would
    // wrap to length 0.
    u8(uint32_t(s.size()));
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
}

std::vector<uint8_t> storedDib32(int32_t width, int32_t height, int seed)
{
    const uint32_t bits = uint32_t(width * height * 4);
    Bytes b;
    // The pixels start at 54, after 14 + 40 header bytes; a 2 by 2 bitmap has 16 pixel bytes and a
    // file size of 70.
    b.u8('B').u8('M').i32(14 + 40 + bits).u16(0).u16(0).i32(54);
    b.i32(40).i32(width).i32(height).u16(1).u16(32).i32(0).i32(bits).i32(0).i32(0).i32(0).i32(0);
    for (uint32_t i = 0; i < bits; ++i)
        b.u8(uint32_t(seed) + 29 * i);
    return b.bytes();
}

std::vector<uint8_t> fromHex(const QString& hex)
{
    QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

std::vector<uint8_t> arrowShape()
{
    kv::Archive ar = kv::Archive::forWriting();
    EXPECT_TRUE(kv::bitmap_store(*kv::cursor_item::arrow().bitmap, ar));
    return ar.takeBytes();
}

std::vector<KvrFixture> loadKvrFixtures()
{
    std::vector<KvrFixture> out;
    QDir dir(QString(KV_TEST_DATA_DIR) + "/kvr");
    for (const QString& jsonName : dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
        QFile jf(dir.filePath(jsonName));
        if (!jf.open(QIODevice::ReadOnly))
            continue;
        QJsonObject j = QJsonDocument::fromJson(jf.readAll()).object();
        if (!j.value("load").toObject().value("result").toBool() || !j.contains("cuts"))
            continue;
        QFile kf(dir.filePath(j.value("file").toString()));
        if (!kf.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = kf.readAll();
        KvrFixture f;
        f.name = jsonName.chopped(5).toStdString();
        f.version = j.value("version_in_file").toInt();
        f.file.assign(data.begin(), data.end());
        f.document = j.value("document").toObject();
        // The cuts tell where each frame record ends: a file cut there keeps
        // one frame more than a file cut a byte earlier.
        int framesKept = 0;
        for (const QJsonValue& v : j.value("cuts").toArray()) {
            QJsonObject cut = v.toObject();
            if (cut.value("result").toString() == "header_error")
                continue;
            const int frames = cut.value("frames").toInt();
            // Zero means not yet set. Cuts at 100, 250, 251 and 400 that keep 0, 1, 1 and 2 frames
            // give framesStart 100 and frameEnds 250 and 400, which needs the cuts in ascending
            // order.
            if (f.framesStart == 0)
                f.framesStart = uint64_t(cut.value("from").toInteger());
            if (frames > framesKept) {
                f.frameEnds.push_back(uint64_t(cut.value("from").toInteger()));
                framesKept = frames;
            }
        }
        const QJsonObject saved = j.value("saved").toObject();
        QFile sf(dir.filePath(saved.value("file").toString()));
        if (sf.open(QIODevice::ReadOnly)) {
            QByteArray bytes = sf.readAll();
            f.saved.assign(bytes.begin(), bytes.end());
            Bytes arrow;
            arrow.i32(0)
                .i32(kv::cursor_item::arrow().hotspot_x)
                .i32(kv::cursor_item::arrow().hotspot_y)
                .i32(0);
            arrow.raw(arrowShape());
            const QJsonArray offsets = saved.value("arrow_cursor_offsets").toArray();
            // The offsets count without the arrow records, so insertion runs from the last to the
            // first and leaves the earlier offsets valid. The iterator is taken anew on each pass
            // because insert may reallocate.
            for (qsizetype i = offsets.size(); i-- > 0;) {
                const auto at = f.saved.begin() + offsets[i].toInteger();
                f.saved.insert(at, arrow.bytes().begin(), arrow.bytes().end());
            }
        }
        out.push_back(std::move(f));
    }
    // Without this check, tests that loop over the fixtures would pass on an empty list.
    EXPECT_GE(out.size(), 10u) << "project-file fixtures missing";
    return out;
}

} // namespace kvtest
