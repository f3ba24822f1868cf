#include "core/document/document_objects.h"

#include "platform/archive.h"

#include <mutex>

namespace kv {
namespace {

// The container of a program without the objects layer: always empty. It
// writes the record of an empty container (no objects, no shared pictures,
// no actions) and refuses a file that holds any.
class EmptyDocumentObjects final : public DocumentObjects {
public:
    void serializeObjects(Archive& ar, int32_t) override
    {
        ioEmptyCount(ar); // objects
        ioEmptyCount(ar); // shared pictures
    }
    void serializeActions(Archive& ar, int32_t) override { ioEmptyCount(ar); }
    std::unique_ptr<DocumentObjects> clone() const override
    {
        return std::make_unique<EmptyDocumentObjects>();
    }
    void clear() override { }
    size_t objectCount() const override { return 0; }
    size_t actionCount() const override { return 0; }
    uint32_t latestObjectTime() const override { return 0; }
    void replaceClickSounds(const std::vector<ClickSound>&) override { }
    void deleteObsoleteFiles(const std::filesystem::path&) override { }

private:
    static void ioEmptyCount(Archive& ar)
    {
        if (ar.isStoring()) {
            ar.writeInt32(0);
        } else if (ar.readInt32() != 0) {
            throw ArchiveException(ArchiveException::Cause::BadData, "objects cannot be held here");
        }
    }
};

std::mutex g_factoryLock;
DocumentObjectsFactory g_factory;

} // namespace

DocumentObjectsFactory setDocumentObjectsFactory(DocumentObjectsFactory factory)
{
    std::lock_guard guard(g_factoryLock);
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<DocumentObjects> makeDocumentObjects()
{
    DocumentObjectsFactory factory;
    {
        std::lock_guard guard(g_factoryLock);
        factory = g_factory;
    }
    if (factory)
        return factory();
    return std::make_unique<EmptyDocumentObjects>();
}

} // namespace kv
