// A project window: the MDI child that shows one project in its editing
// view. The window owns the project document and the view; it tells the
// main frame when it becomes the active child or stops being it, and asks
// whether to save when it closes with unsaved changes. Its tab in the status
// bar's strip goes with it. GUI thread only.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "export/block_packer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class CCamView;
class CMainFrame;
class glimpser;
struct MdiTab;

class CMDICamChild final : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes the document; the view is created at once, the document is
    // attached by AttachDocument. createdFiles: for a new recording, the
    // files (and folders) the recording made, the only things a discard of
    // that recording deletes (see discard_recording.h).
    CMDICamChild(
        CMainFrame& frame, std::unique_ptr<glimpser> document, std::vector<std::string> createdFiles);
    ~CMDICamChild() override;

    // Attaches the document to the view; false when the view cannot show it.
    // Its recorded blocks are then packed ahead of an export, as the stored
    // SWF export options would pack them, in the background until the
    // window closes (see BlockPacker).
    bool AttachDocument();

    // Packs ahead for the stored SWF export options as they are now (they
    // may have changed since): the packer for other forms is cancelled and
    // one for these started; one for the same forms goes on.
    void PackAheadForStoredOptions();

    glimpser* document() const { return m_document.get(); }
    // Puts next in the place of the window's document (a long operation's
    // finished copy): the view, the timeline and its strip show it from
    // position 0, marked modified. Returns the document it replaced, no
    // longer attached to anything.
    std::unique_ptr<glimpser> ReplaceDocument(std::unique_ptr<glimpser> next);
    CCamView* view() const { return m_view; }
    // The packer of the document's blocks; none when there is nothing to pack.
    const BlockPacker* packer() const { return m_packer.get(); }
    // The document's project file, or empty without a document.
    std::string ProjectPath() const;

    // The title is the project's name as it reads (ShownName), without the
    // modified mark; the window shows it with "*" while the project has
    // unsaved changes.
    void SetTitle(const std::string& name);
    const std::string& title() const { return m_title; }
    void SetModifiedMark(bool on);

    void SetTab(MdiTab* tab) { m_tab = tab; }
    // The frame is going: the window no longer reports to it.
    void ForgetFrame() { m_frame = nullptr; }
    MdiTab* tab() const { return m_tab; }

    // A copy of a sample: its file stays as shipped, so that saving asks
    // where the project goes (File > Save as) until it has been saved
    // elsewhere.
    void SetSampleCopy(bool on) { m_sampleCopy = on; }
    bool sampleCopy() const { return m_sampleCopy; }

    // The frame calls these when the window becomes the active child and
    // when it stops being it.
    void Activate();
    void Deactivate();

    // Saves this window's own project, clears its modified mark and puts it
    // at the head of the recent list. False (the document has shown why)
    // when it could not be saved.
    bool SaveProject();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The status bar says what the view's waiting placement asks of the
    // user, and nothing once none waits.
    void ShowPlacementPrompt();
    bool AskAndClose();
    // Packs ahead for the stored options, anew or only when they ask for
    // other forms than the packer packs.
    void PackAhead(bool anew);
    // Hands the packer the document's next blocks, and asks again when the
    // packer says.
    void GatherForPacker();
    void Discard();

    QPointer<CMainFrame> m_frame;
    std::unique_ptr<glimpser> m_document;
    CCamView* m_view = nullptr;
    std::vector<std::string> m_createdFiles;
    std::string m_title;
    MdiTab* m_tab = nullptr;
    bool m_sampleCopy = false;
    bool m_timelineShown = false; // the timeline shows this window's view
    bool m_promptShown = false; // the status bar shows the view's placement prompt
    std::unique_ptr<BlockPacker> m_packer; // packs the document's blocks ahead of an export
    bool m_packing = false; // the document is attached: its blocks are packed ahead
    QTimer m_gatherTimer; // the packer's next slice of the document's blocks
    // The forms packing ahead was started for; none when the export makes a
    // screen video.
    std::optional<PackAheadTarget> m_packedFor;
};

} // namespace kv
