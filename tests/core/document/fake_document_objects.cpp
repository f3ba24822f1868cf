/*
 * Reads and writes object and action records by walking tables of fields, which give each value's
 * JSON key, its encoding and the first version that stores it, in stored order.
 * FakeDocumentObjects picks the tables for a record and adds the counts, the time rounding and the
 * checks around them. Writing uses the newest layout, while reading follows the version it is
 * given. Records carry no length, so a wrong table entry shifts everything read after it. A scoped
 * guard swaps the factory so that new documents hold these objects.
 */
#include "fake_document_objects.h"

#include "platform/archive.h"

#include <QString>

namespace kvtest {
namespace {

enum class Enc { U8, U32, I32, Colour, Text };

struct Field {
    const char* key;
    Enc enc;
    // Reading a file older than this takes no bytes for the field.
    int32_t fromVersion;
};

const std::vector<Field> kCommon = {
    { "type", Enc::U8, 1 },
    { "start", Enc::U32, 1 },
    { "end", Enc::U32, 1 },
    { "fill_color", Enc::Colour, 1 },
    { "line_color", Enc::Colour, 1 },
    { "text_color", Enc::Colour, 1 },
    { "line_width", Enc::I32, 1 },
    { "x1", Enc::I32, 1 },
    { "y1", Enc::I32, 1 },
    { "x2", Enc::I32, 1 },
    { "y2", Enc::I32, 1 },
    { "visible", Enc::I32, 1 },
    { "streaming", Enc::I32, 1 },
    { "scene", Enc::I32, 5 },
};

std::vector<Field> kindFields(int type)
{
    switch (type) {
    case 10:
        return { { "corner_type", Enc::I32, 1 }, { "corner_radius", Enc::I32, 1 } };
    case 11:
        return { { "line_type", Enc::I32, 1 } };
    case 12:
        return {};
    case 17:
        return { { "file_name", Enc::Text, 1 }, { "rate_code", Enc::I32, 1 }, { "sample_size", Enc::I32, 1 },
            { "role", Enc::I32, 1 }, { "sample_count", Enc::I32, 1 } };
    }
    // An unknown kind has to stop the read: without its field list the start of the next record
    // cannot be found.
    throw kv::ArchiveException(kv::ArchiveException::Cause::BadData, "unknown object kind");
}

const std::vector<Field> kAction = {
    { "kind", Enc::U8, 1 },
    { "time", Enc::U32, 1 },
    { "label", Enc::Text, 9 },
};

const std::vector<Field> kEvent = {
    { "kind", Enc::U8, 1 },
    { "value", Enc::I32, 1 },
    { "text1", Enc::Text, 1 },
    { "text2", Enc::Text, 1 },
    { "text3", Enc::Text, 20 },
};

// Version 1 kept a colour in the low three bytes and its transparency on top.
uint32_t colourFromV1(uint32_t c)
{
    // The transparency is turned round into an opacity in the low byte: 0x00123456 becomes
    // 0x123456FF, and a top byte of 0xFF gives a low byte of 0.
    return ((c & 0xFFFFFF) << 8) | (255 - (c >> 24));
}

void readFields(kv::Archive& ar, int32_t version, const std::vector<Field>& fields, QJsonObject& out)
{
    for (const Field& f : fields) {
        QJsonValue value;
        if (version < f.fromVersion) {
            // The key is still inserted, as an empty text or 0, so objects read from old and new
            // files have the same keys.
            value = f.enc == Enc::Text ? QJsonValue(QString()) : QJsonValue(0);
        } else {
            switch (f.enc) {
            case Enc::U8:
                value = int(ar.readByte());
                break;
            case Enc::U32:
                value = qint64(ar.readUInt32());
                break;
            case Enc::I32:
                value = ar.readInt32();
                break;
            case Enc::Colour: {
                uint32_t c = ar.readUInt32();
                value = qint64(version == 1 ? colourFromV1(c) : c);
                break;
            }
            case Enc::Text:
                value = QString::fromStdString(ar.readString());
                break;
            }
        }
        out.insert(f.key, value);
    }
}

void writeFields(kv::Archive& ar, const std::vector<Field>& fields, const QJsonObject& in)
{
    // There is no version test here, so fields added later, such as text3, are written too. A key
    // missing from the JSON object goes out as 0 or an empty text, which keeps the layout intact.
    for (const Field& f : fields) {
        const QJsonValue v = in.value(f.key);
        switch (f.enc) {
        case Enc::U8:
            ar.writeByte(uint8_t(v.toInteger()));
            break;
        case Enc::U32:
        case Enc::Colour:
            ar.writeUInt32(uint32_t(v.toInteger()));
            break;
        case Enc::I32:
            ar.writeInt32(int32_t(v.toInteger()));
            break;
        case Enc::Text:
            ar.writeString(v.toString().toStdString());
            break;
        }
    }
}

uint32_t round100(qint64 t)
{
    // Rounds down to a multiple of 100, so 1290 becomes 1200.
    return uint32_t(t) - uint32_t(t) % 100;
}

} // namespace

void FakeDocumentObjects::serializeObjects(kv::Archive& ar, int32_t version)
{
    if (ar.isStoring()) {
        // Generated sounds are left out, and the filtering comes first because the count written
        // ahead of the records has to match them. An object without the key "generated" counts as
        // 0 and is saved.
        QJsonArray saved;
        for (const QJsonValue& o : objects)
            if (o.toObject().value("generated").toInt() == 0)
                saved.append(o);
        ar.writeInt32(int32_t(saved.size()));
        for (const QJsonValue& v : saved) {
            const QJsonObject o = v.toObject();
            const int type = o.value("type").toInt();
            ar.writeByte(uint8_t(type));
            writeFields(ar, kCommon, o);
            writeFields(ar, kindFields(type), o);
        }
        ar.writeInt32(0); // shared pictures
        if (failWriting)
            throw kv::ArchiveException(kv::ArchiveException::Cause::WriteError, "injected write failure");
        return;
    }
    const int32_t count = ar.readInt32();
    for (int32_t i = 0; i < count; ++i) {
        const int type = ar.readByte();
        QJsonObject o;
        readFields(ar, version, kCommon, o);
        // The kind is stored twice, once ahead of the record and once as its first common field,
        // and the two have to agree.
        if (o.value("type").toInt() != type)
            throw kv::ArchiveException(kv::ArchiveException::Cause::BadData, "object type differs");
        readFields(ar, version, kindFields(type), o);
        const uint32_t start = round100(o.value("start").toInteger());
        uint32_t end = round100(o.value("end").toInteger());
        // An object lasts at least 100 after rounding: a start of 1210 and an end of 1290 both
        // become 1200, so the end is moved to 1300.
        if (end <= start)
            end = start + 100;
        o.insert("start", qint64(start));
        o.insert("end", qint64(end));
        if (type == 17)
            o.insert("generated", 0);
        // Objects are added to the list as they are read, without clearing it first, so those read
        // before an exception stay in it.
        objects.append(o);
    }
    // Only a picture count of zero can be read here; the bytes of a picture would otherwise be
    // taken for what follows.
    if (ar.readInt32() != 0)
        throw kv::ArchiveException(kv::ArchiveException::Cause::BadData, "shared pictures are not faked");
}

void FakeDocumentObjects::serializeActions(kv::Archive& ar, int32_t version)
{
    if (ar.isStoring()) {
        ar.writeInt32(int32_t(actions.size()));
        for (const QJsonValue& v : actions) {
            const QJsonObject a = v.toObject();
            writeFields(ar, kAction, a);
            const QJsonArray events = a.value("events").toArray();
            ar.writeInt32(int32_t(events.size()));
            for (const QJsonValue& e : events)
                writeFields(ar, kEvent, e.toObject());
        }
        return;
    }
    const int32_t count = ar.readInt32();
    for (int32_t i = 0; i < count; ++i) {
        QJsonObject a;
        readFields(ar, version, kAction, a);
        a.insert("time", qint64(round100(a.value("time").toInteger())));
        QJsonArray events;
        const int32_t eventCount = ar.readInt32();
        for (int32_t j = 0; j < eventCount; ++j) {
            QJsonObject e;
            readFields(ar, version, kEvent, e);
            events.append(e);
        }
        a.insert("events", events);
        actions.append(a);
    }
}

std::unique_ptr<kv::DocumentObjects> FakeDocumentObjects::clone() const
{
    // Only the records are copied: the clone starts with failWriting off and no recorded folder
    // calls.
    auto copy = std::make_unique<FakeDocumentObjects>();
    copy->objects = objects;
    copy->actions = actions;
    return copy;
}

void FakeDocumentObjects::clear()
{
    objects = {};
    actions = {};
}

uint32_t FakeDocumentObjects::latestObjectTime() const
{
    uint32_t latest = 0;
    for (const QJsonValue& v : objects) {
        latest = std::max(latest, uint32_t(v.toObject().value("start").toInteger()));
        latest = std::max(latest, uint32_t(v.toObject().value("end").toInteger()));
    }
    return latest;
}

void FakeDocumentObjects::replaceClickSounds(const std::vector<kv::ClickSound>& sounds)
{
    // Dropping the earlier generated sounds first means that repeated calls replace them instead
    // of piling them up.
    QJsonArray kept;
    for (const QJsonValue& o : objects)
        if (o.toObject().value("generated").toInt() == 0)
            kept.append(o);
    for (const kv::ClickSound& s : sounds) {
        kept.append(QJsonObject { { "type", 17 }, { "start", qint64(s.time) }, { "end", qint64(s.time) },
            { "fill_color", qint64(0xFFFFFFFF) }, { "line_color", 0xFF }, { "text_color", 0xFF },
            { "line_width", 1 }, { "x1", -9999 }, { "y1", -9999 }, { "x2", -9999 }, { "y2", -9999 },
            { "visible", 1 }, { "streaming", 0 }, { "scene", 0 },
            { "file_name", QString::fromStdString(s.file) }, { "rate_code", 0 }, { "sample_size", 0 },
            { "role", 0 }, { "sample_count", 0 }, { "generated", 1 } });
    }
    objects = kept;
}

void FakeDocumentObjects::deleteObsoleteFiles(const std::filesystem::path& folder)
{
    // Only notes the call, so a test can check the folder while no file is touched.
    obsoleteFileCalls.push_back(folder);
}

// The setter hands back the factory it replaces, and the destructor reinstates it, so nested
// guards have to end in reverse order.
ScopedFakeDocumentObjects::ScopedFakeDocumentObjects()
    : m_previous(kv::setDocumentObjectsFactory([] { return std::make_unique<FakeDocumentObjects>(); }))
{
}

ScopedFakeDocumentObjects::~ScopedFakeDocumentObjects()
{
    kv::setDocumentObjectsFactory(m_previous);
}

FakeDocumentObjects& fakeObjects(kv::DocumentObjects& objects)
{
    // A cast to a reference throws std::bad_cast if the document was made with another factory.
    return dynamic_cast<FakeDocumentObjects&>(objects);
}

} // namespace kvtest
