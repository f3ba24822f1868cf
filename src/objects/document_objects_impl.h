// The objects layer's implementation of a document's objects: the object
// container and the timeline markers as the project file stores them, and
// the factory that gives every new document one.
//
// Used by the thread that uses the document (see DocumentObjects).
#pragma once

#include "objects/object_history.h"
#include "objects/project_objects.h"

namespace kv {

class DocumentObjectsImpl final : public ProjectObjects {
public:
    ShapList& Shapes() override { return m_shapes; }
    std::vector<std::unique_ptr<SAction>>& Markers() override { return m_markers; }
    ObjectHistory* History() override { return &m_history; }

    void serializeObjects(Archive& ar, int32_t version) override;
    void serializeActions(Archive& ar, int32_t version) override;
    std::unique_ptr<DocumentObjects> clone() const override;
    void clear() override;
    void setDocument(glimpser* document) override { m_history.SetDocument(document); }
    size_t objectCount() const override { return m_shapes.objects.size(); }
    size_t actionCount() const override { return m_markers.size(); }
    uint32_t latestObjectTime() const override;
    void replaceClickSounds(const std::vector<ClickSound>& sounds) override;
    void deleteObsoleteFiles(const std::filesystem::path& folder) override;

    std::vector<std::string> filesInUse() const override;

    // Whole-movie editing (document_objects_edit.cpp).
    void moveObjects(int32_t dx, int32_t dy) override;
    void scaleObjects(double sx, double sy) override;
    bool splitObjects(DocumentObjects& target, const std::filesystem::path& folder, uint32_t p, bool former,
        std::string& error) override;
    bool cutObjects(const std::filesystem::path& folder, uint32_t from, uint32_t to, uint32_t start,
        std::string& error) override;
    void appendObjects(const DocumentObjects& other, uint32_t timeShift, int32_t dx, int32_t dy) override;

private:
    ShapList m_shapes;
    std::vector<std::unique_ptr<SAction>> m_markers;
    ObjectHistory m_history { m_shapes };
};

// Makes every document made from now on hold a DocumentObjectsImpl; called at
// program start (and by tests) before documents are made.
void installProjectObjects();

} // namespace kv
