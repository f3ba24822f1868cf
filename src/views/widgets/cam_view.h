// The editing view of a project window: the recorded screen at the play
// position with its pointer and annotation objects, in a scrollable,
// zoomable work area. The view paints what the GUI-free view core composes.
// GUI thread only.
#pragma once

#include <QAbstractScrollArea>

#include <cstdint>

namespace kv {

class glimpser;

class CCamView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CCamView(QWidget* parent = nullptr);
    ~CCamView() override;

    // Attaches a project document (not owned: the project window owns it and
    // keeps it alive while attached). False when the document cannot be
    // shown (its capture area is too large); the view then paints only its
    // background.
    bool SetDocument(glimpser* document);
    // Detaches the document; the view shows its background.
    void ReleaseDocument();
    glimpser* GetDocument() const { return m_document; }

    // Shows the recording at t ms from the movie's start.
    void Seek(uint32_t t);

    // The modified flag; SetModified returns the previous one.
    bool IsModified() const { return m_modified; }
    bool SetModified(bool modified);

    // The active view composes; an inactive one shows its last composition.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // Composes the whole view now.
    void RedrawNow();

    int GetZoom() const { return m_zoom; }
    // Percent, 1 to 999; other values are ignored.
    void SetZoom(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    glimpser* m_document = nullptr;
    bool m_modified = false;
    bool m_active = false;
    int m_zoom = 100;
};

} // namespace kv
