// The program's own document objects inside a project file: every fixture of
// tests/data/kvr loads its objects and markers into the object container and
// saves them back byte for byte, and what the document asks of its objects
// (copies, click sounds, obsolete files) reaches the container.
#include "objects/document_objects_impl.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "objects/s_ellips.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_sound_a.h"
#include "objects/shap_kind_registry.h"
#include "platform/archive.h"
#include "support/fake_app_services.h"
#include "support/kvr_fixture_files.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::fixtureDir;
using kvtest::readBytes;
using kvtest::readJson;

// An object in the fixtures' terms.
QJsonObject objectJson(const Shap& o)
{
    QJsonObject j { { "type", o.type }, { "start", o.startTime }, { "end", o.endTime },
        { "fill_color", qint64(o.fillColor) }, { "line_color", qint64(o.lineColor) },
        { "text_color", qint64(o.textColor) }, { "line_width", o.lineWidth }, { "x1", o.x1 }, { "y1", o.y1 },
        { "x2", o.x2 }, { "y2", o.y2 }, { "visible", o.visible }, { "streaming", o.streaming },
        { "scene", o.scene } };
    // Sounds are picked by type code, the rest by dynamic_cast. An ellipse adds nothing to the
    // common fields here; any further kind throws, so that its own fields cannot go uncompared.
    if (o.type == SHAP_SOUND) {
        const auto& s = static_cast<const SSoundA&>(o);
        j.insert("file_name", QString::fromStdString(s.fileName));
        j.insert("rate_code", s.rateCode);
        j.insert("sample_size", s.sampleSizeFlag);
        j.insert("role", s.role);
        j.insert("sample_count", s.sampleCount);
        j.insert("generated", s.generated);
    } else if (const auto* rect = dynamic_cast<const SRect*>(&o)) {
        j.insert("corner_type", rect->cornerType);
        j.insert("corner_radius", rect->cornerRadius);
    } else if (const auto* line = dynamic_cast<const SLine*>(&o)) {
        j.insert("line_type", line->lineType);
    } else if (!dynamic_cast<const SEllips*>(&o)) {
        throw std::logic_error("a kind the fixtures do not hold");
    }
    return j;
}

QJsonArray objectsJson(ProjectObjects& objects)
{
    QJsonArray out;
    for (const auto& o : objects.Shapes().objects)
        out.append(objectJson(*o));
    return out;
}

QJsonArray markersJson(ProjectObjects& objects)
{
    QJsonArray out;
    for (const auto& m : objects.Markers()) {
        QJsonArray events;
        for (const auto& e : m->events)
            events.append(QJsonObject { { "kind", e->kind }, { "value", e->value },
                { "text1", QString::fromStdString(e->text1) }, { "text2", QString::fromStdString(e->text2) },
                { "text3", QString::fromStdString(e->text3) } });
        out.append(QJsonObject { { "kind", m->kind }, { "time", m->time },
            { "label", QString::fromStdString(m->label) }, { "events", events } });
    }
    return out;
}

// Text makes a mismatch readable in the test output. QJsonObject keeps its keys sorted, so the
// order in which fields are inserted does not matter; the order of array entries does.
std::string compact(const QJsonArray& a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

// Application services, the program's objects and a private folder for each
// test.
class ProjectObjectsTest : public ::testing::Test {
protected:
    // The message log outlives a single test, so it is emptied both here and in the destructor.
    ProjectObjectsTest()
    {
        msglog_free();
        installProjectObjects();
    }
    ~ProjectObjectsTest() override
    {
        setDocumentObjectsFactory(m_previous);
        msglog_free();
    }

    // Throws because a function that returns a value cannot use the ASSERT macros.
    ProjectObjects& objectsOf(glimpser& doc)
    {
        ProjectObjects* objects = projectObjectsOf(doc);
        if (!objects)
            throw std::logic_error("the document does not hold the program's objects");
        return *objects;
    }

    kvtest::FakeAppServices app;
    kvtest::ScopedAppServices appScope { app };
    kvtest::TempDir dir;

private:
    // The initialiser does two jobs before the constructor body runs: it clears the factory, and
    // it keeps the one that was in force for the destructor to put back.
    DocumentObjectsFactory m_previous = setDocumentObjectsFactory({});
};

class ProjectObjectsFixture : public ProjectObjectsTest,
                              public ::testing::WithParamInterface<std::string> { };

TEST_P(ProjectObjectsFixture, LoadsTheObjectsAndMarkersAndSavesThemByteForByte)
{
    // The JSON names the project file and holds what is expected of it. A project that should fail
    // to load is described too, and what it left in the container is still compared.
    const QJsonObject fixture = readJson(fixtureDir() / (GetParam() + ".json"));
    const QJsonObject expected = fixture.value("document").toObject();
    const fs::path path = dir / (GetParam() + ".kvr");
    // Works on a copy, since save writes back to the path the document was loaded from.
    fs::copy_file(fixtureDir() / fixture.value("file").toString().toStdString(), path);

    glimpser doc;
    bool result = false;
    ASSERT_NO_THROW(result = doc.load(path));
    EXPECT_EQ(result, fixture.value("load").toObject().value("result").toBool());
    ProjectObjects& objects = objectsOf(doc);
    // The keys are optional; without one, that part of the document is not compared.
    if (expected.contains("objects")) {
        EXPECT_EQ(compact(objectsJson(objects)), compact(expected.value("objects").toArray()));
    }
    if (expected.contains("actions")) {
        EXPECT_EQ(compact(markersJson(objects)), compact(expected.value("actions").toArray()));
    }

    if (fixture.contains("saved")) {
        ASSERT_TRUE(doc.save());
        EXPECT_TRUE(kvtest::SameBytes(readBytes(path),
            kvtest::expectedSave(fixture.value("saved").toObject(), dir.path(), kvtest::arrowHead())));
    }
}

// Every fixture that stores objects or markers, and the failing ones.
std::vector<std::string> fixturesWithObjects()
{
    // Runs while the tests are being registered, before any fixture object exists, so it can use
    // nothing the test class sets up.
    std::vector<std::string> names;
    for (const std::string& name : kvtest::fixtureNames(false)) {
        const QJsonObject fixture = readJson(fixtureDir() / (name + ".json"));
        const QJsonObject document = fixture.value("document").toObject();
        // A missing key reads as an empty array or as false, so a description without a load
        // result counts as one that fails.
        if (!document.value("objects").toArray().isEmpty() || !document.value("actions").toArray().isEmpty()
            || !fixture.value("load").toObject().value("result").toBool())
            names.push_back(name);
    }
    return names;
}

// The fixture name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ProjectObjectsFixture, ::testing::ValuesIn(fixturesWithObjects()),
    [](const auto& info) { return info.param; });

TEST_F(ProjectObjectsTest, ACopyOwnsItsObjectsAndMarkersAndClickSoundsAreReplacedNotSaved)
{
    glimpser doc;
    ASSERT_TRUE(doc.load(fixtureDir() / "objects_and_actions.kvr"));
    ProjectObjects& objects = objectsOf(doc);
    EXPECT_EQ(objects.latestObjectTime(), 4000u);

    // The second call drops a.wav and b.wav and adds c.wav, so the four loaded objects become
    // five, not seven.
    objects.replaceClickSounds({ { 2000, "a.wav" }, { 4500, "b.wav" } });
    objects.replaceClickSounds({ { 5000, "c.wav" } });
    ASSERT_EQ(objects.objectCount(), 5u);
    const auto& last = static_cast<const SSoundA&>(*objects.Shapes().objects.back());
    EXPECT_EQ(last.fileName, "c.wav");
    EXPECT_EQ(last.generated, 1);
    EXPECT_EQ(last.startTime, 5000);
    EXPECT_EQ(objects.latestObjectTime(), 5000u);

    Archive saved = Archive::forWriting();
    objects.serializeObjects(saved, 20);
    const std::vector<uint8_t> bytes = saved.takeBytes();
    glimpser other;
    Archive in = Archive::forReading(bytes);
    other.objects->serializeObjects(in, 20);
    EXPECT_EQ(other.objects->objectCount(), 4u); // the generated sound is not saved
    // The stored count must leave out the generated sound along with its entry, or the reader
    // would go out of step.
    EXPECT_EQ(in.remaining(), 0u);

    // Unlike a save, a copy keeps the generated sound. The source is cleared before the copy is
    // examined, so objects or events shared between the two would show up as missing below.
    std::unique_ptr<DocumentObjects> copy = objects.clone();
    ASSERT_TRUE(copy);
    objects.clear();
    EXPECT_EQ(objects.objectCount(), 0u);
    EXPECT_EQ(objects.actionCount(), 0u);
    EXPECT_EQ(objects.latestObjectTime(), 0u);
    EXPECT_EQ(copy->objectCount(), 5u);
    EXPECT_EQ(copy->actionCount(), 2u);
    EXPECT_EQ(dynamic_cast<ProjectObjects&>(*copy).Markers()[1]->events[0]->text3, "_self");
}

// An object entry of a kind nobody reads is its code alone; the objects,
// stop flags and markers after it still load.
TEST_F(ProjectObjectsTest, AnUnreadKindLosesNothingAfterIt)
{
    glimpser doc;
    ASSERT_TRUE(doc.load(fixtureDir() / "objects_and_actions.kvr"));
    // With no frames, read_first_frame returns null and leaves the probe just after the frame
    // count.
    doc.frames.clear();
    // Stop flags come after the objects in the file, so wrong values at the end would show that
    // the reader lost its place.
    doc.stop_flags = { 1200, 2500 };
    doc.folder = dir.path().string();
    doc.name = "p";
    ASSERT_TRUE(doc.save());
    const size_t objectCount = doc.objects->objectCount();
    ASSERT_GT(objectCount, 0u);

    std::vector<uint8_t> bytes = readBytes(dir / "p.kvr");
    glimpser header;
    Archive probe = Archive::forReading(bytes);
    ASSERT_EQ(header.read_first_frame(probe), nullptr);
    const size_t countAt = size_t(probe.tell()); // the objects' count follows the frame count
    // Adding to the low byte is enough for a count this small: four becomes five. The byte 99 then
    // goes in after the four-byte count as the first entry, a code with no data.
    ++bytes[countAt];
    bytes.insert(bytes.begin() + std::ptrdiff_t(countAt + 4), 99);
    {
        // The block closes the stream, so the bytes are written out before load opens the file.
        std::ofstream out(dir / "p.kvr", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    glimpser again;
    ASSERT_TRUE(again.load(dir / "p.kvr"));
    EXPECT_TRUE(app.boxTexts().empty());
    EXPECT_EQ(again.objects->objectCount(), objectCount);
    EXPECT_EQ(again.stop_flags, (std::vector<uint32_t> { 1200, 2500 }));
    EXPECT_EQ(again.objects->actionCount(), 2u);
}

TEST_F(ProjectObjectsTest, ASaveDeletesOnlyTheUnnamedObsoleteFilesOfItsFolder)
{
    const fs::path other = dir / "other";
    fs::create_directory(other);
    for (const fs::path& p : { dir / "old.wav", dir / "used.wav", other / "elsewhere.wav" })
        std::ofstream(p) << "RIFF";
    glimpser doc;
    ProjectObjects& objects = objectsOf(doc);
    auto sound = std::make_unique<SSoundA>(0, 1000);
    sound->fileName = "used.wav";
    objects.Shapes().AddLast(std::move(sound));
    // Each file tests one rule: old.wav is in the folder and unnamed, so it goes; used.wav is
    // named by a sound; elsewhere.wav lies in another folder.
    objects.Shapes().obsoleteFiles = { dir / "old.wav", dir / "used.wav", other / "elsewhere.wav" };

    objects.deleteObsoleteFiles(dir.path());
    EXPECT_FALSE(fs::exists(dir / "old.wav"));
    EXPECT_TRUE(fs::exists(dir / "used.wav"));
    EXPECT_TRUE(fs::exists(other / "elsewhere.wav"));
    // The list empties even though two of its files were kept, so they are not considered again.
    EXPECT_TRUE(objects.Shapes().obsoleteFiles.empty());
}

} // namespace
} // namespace kv
