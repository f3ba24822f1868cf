// A stand-in for the objects layer in document tests: it reads and writes the
// object and action records of the project-file fixtures (rectangles, lines,
// ellipses and sounds; actions with their events) and keeps each object,
// action and event as a JSON object keyed by the fixtures' field names, so a
// test compares them with a fixture's expectations as they stand.
#pragma once

#include "core/document/document_objects.h"
#include "core/util/msglog.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"

#include <QJsonArray>
#include <QJsonObject>

#include <string>
#include <vector>

namespace kvtest {

class FakeDocumentObjects : public kv::DocumentObjects {
public:
    void serializeObjects(kv::Archive& ar, int32_t version) override;
    void serializeActions(kv::Archive& ar, int32_t version) override;
    std::unique_ptr<kv::DocumentObjects> clone() const override;
    void clear() override;
    size_t objectCount() const override { return size_t(objects.size()); }
    size_t actionCount() const override { return size_t(actions.size()); }
    uint32_t latestObjectTime() const override;
    void replaceClickSounds(const std::vector<kv::ClickSound>& sounds) override;
    void deleteObsoleteFiles(const std::filesystem::path& folder) override;

    QJsonArray objects; // in list order, generated sound objects included
    QJsonArray actions;
    // The folders deleteObsoleteFiles was called with.
    std::vector<std::filesystem::path> obsoleteFileCalls;
    // When set, writing the objects throws a write error after writing them.
    bool failWriting = false;
};

// Installs a factory of FakeDocumentObjects for the guard's lifetime.
class ScopedFakeDocumentObjects {
public:
    ScopedFakeDocumentObjects();
    ~ScopedFakeDocumentObjects();
    ScopedFakeDocumentObjects(const ScopedFakeDocumentObjects&) = delete;
    ScopedFakeDocumentObjects& operator=(const ScopedFakeDocumentObjects&) = delete;

private:
    kv::DocumentObjectsFactory m_previous;
};

// The fake of a document made while a ScopedFakeDocumentObjects is in place.
FakeDocumentObjects& fakeObjects(kv::DocumentObjects& objects);

// What a document test installs: fake application services and objects, an
// empty message log, and a private folder.
struct DocumentTestEnv {
    DocumentTestEnv() { kv::msglog_free(); }
    ~DocumentTestEnv() { kv::msglog_free(); }

    FakeAppServices app;
    ScopedAppServices appScope { app };
    ScopedFakeDocumentObjects objectsScope;
    TempDir dir;
};

} // namespace kvtest
