// The editing view of a project window: the recorded screen at the play
// position with its pointer and annotation objects, in a scrollable,
// zoomable work area. The GUI-free ViewCore holds the document state and the
// ViewComposer the back buffer; the widget forwards to them and paints the
// back buffer's clip rectangle, nothing else.
//
// The play position belongs to the timeline strip (CurrentTimelineStrip):
// stepping and jumping move it there, and the strip calls Seek.
// GUI thread only.
#pragma once

#include "export/block_packer.h"
#include "objects/editing_view.h"
#include "views/play_position.h"
#include "views/tools/object_editor.h"
#include "views/view_composer.h"
#include "views/view_core.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QTimer>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace kv {

class glimpser;
class Shap;
struct mouse_item;
class CCamView;
class CObjectTree;
class CRuber;
class ObjectDialogs;

// Asks whether pasted text becomes a text box (0) or a note (1); nothing
// when the user cancels. The shell passes its dialog.
using PasteTextChooser = std::function<std::optional<int>(QWidget* parent)>;

// Shows the editing view's context menu at a global point; the shell installs
// it (the menu's commands are the main frame's). No menu without one.
using ViewContextMenu = std::function<void(CCamView& view, QPoint global)>;
void SetViewContextMenu(ViewContextMenu menu);
// Runs the main frame's Properties command after a double click on the view;
// the shell installs it. Nothing without one.
void SetViewPropertiesCommand(std::function<void()> command);
// Told on the GUI thread whenever a view's playback starts or ends; the
// shell installs it. Nothing without one.
void SetPlayStateListener(std::function<void()> listener);

class CCamView : public QAbstractScrollArea, public EditingView, public SeekableView {
    Q_OBJECT
public:
    explicit CCamView(QWidget* parent = nullptr);
    ~CCamView() override;

    // Attaches a project document (not owned: the project window owns it and
    // keeps it alive while attached). False for no document, or when the
    // document cannot be shown (its capture area is larger than 9000 pixels):
    // the view then keeps the document and paints only its background.
    bool SetDocument(glimpser* document);
    // Detaches the document; the view shows its background.
    void ReleaseDocument();
    glimpser* GetDocument() const { return m_core.document(); }
    // A document is attached and its screen image exists.
    bool IsReady() const { return m_core.IsReady(); }

    // Shows the recording at t ms from the movie's start.
    void Seek(uint32_t t) override;
    uint32_t GetPosition() const { return m_core.position(); }

    // Move the play position through the timeline strip (nothing without
    // one) when this is the current editing view; another view only shows the
    // new time itself. GoToStart and GoToEnd go to the ends of the strip's
    // selected range when one is shown; GoToEnd leaves the position alone when
    // the document has no frames or no pointer samples.
    void GoToStart();
    void GoToEnd();
    void StepForward();
    void StepBackward();
    bool IsAtStart() const { return m_core.IsAtStart(); }
    bool IsAtEnd() const { return m_core.IsAtEnd(); }
    // In-view playback (cam_view_play.cpp): the project plays from the
    // strip's position with its pointer, objects and sounds until the next
    // stop flag, the end of the selected range or of the movie. Play stops a
    // running playback and does nothing at the end of the recording;
    // FastForward plays at twice the speed without sound, Rewind runs back to
    // the start. Playback needs the current timeline strip. StopPlayback ends
    // it where it is; it returns once the sound is stopped.
    void Play();
    void FastForward();
    void Rewind();
    void StopPlayback();
    bool IsPlaying() const { return m_play != nullptr; }
    // Whether playback plays the project's sound objects (on after a
    // document is attached; Dub turns it off while the microphone records).
    void SetPlaySound(bool on) { m_core.playSound = on; }
    bool IsPlaySoundOn() const { return m_core.playSound; }
    void StopPlay() { StopPlayback(); }
    // Recomputes the end GoToEnd jumps to (after the pointer track changed).
    void UpdateEndTime() { m_core.UpdateEndTime(); }

    // The modified flag; SetModified returns the previous one and emits
    // modifiedChanged when it changes. Clearing it marks the document's steps
    // as saved there (the project was just saved or opened): undoing or
    // redoing back to that point clears the flag again, and away from it
    // sets it. Setting it while no step is recorded (in the same turn of the
    // event loop, or by a step still open) is a change the steps do not
    // cover, and the saved point can no longer be reached by undo.
    bool IsModified() const { return m_modified; }
    bool SetModified(bool modified);

    // The active view composes and is the current editing view; an inactive
    // one shows its last composition.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // Composes the whole view now, without pointer or marks.
    void RedrawNow();

    int GetZoom() const override { return m_core.zoom(); }
    // Percent, 1 to 999; other values are ignored. A zoom at which the movie
    // would be wider or higher than 9000 pixels is kept without new scroll
    // sizes or repaint.
    void SetZoom(int percent);
    // Scroll sizes for the movie at the zoom.
    void UpdateScrollSizes();

    // The coordinate mapping of the view (client = viewport pixels).
    Point GetMovieOffset() const override;
    Point GetScrollPosition() const override;
    Point ClientToDocument(Point client) const;
    Rect CropToClient(const Rect& crop) const;
    Rect ClientToCrop(const Rect& client) const;
    // The top-most visible object of the view's scene under the client point
    // at the strip's position; null without a strip.
    Shap* HitTestObject(Point client) const;
    // The pointer sample under the client point (from the current sample to
    // 2 s later, the track shown); sets the picked sample's neighbours.
    const mouse_item* HitTestCursorPoint(Point client);

    // Cuts from..to (ms from the movie start) out of the view's own document,
    // passing the frame index entries at the cut's ends. False, with the
    // reason in error when one is given, when nothing was cut; the caller
    // re-attaches the document after a cut.
    bool EditTimeRange(glimpser* document, uint32_t from, uint32_t to, std::string* error = nullptr);

    // Objects: the focused one, the multi-selection, undo (every edit of
    // the objects is a step), layer order, nudges and styles; see
    // ObjectEditor.
    void ClearUndo() { m_editor.ClearUndo(); }
    bool CanUndo() const { return m_editor.CanUndo(); }
    // Undo and redo of the document's steps; the movie's length and the
    // frame follow the objects' and the frames' times. The name of the step
    // taken back or given again; empty when there was none.
    std::string Undo();
    bool CanRedo() const { return m_editor.CanRedo(); }
    std::string Redo();
    Shap* GetFocusObject() const;
    bool HasMultiSelection() const;
    // Empties the multi-selection and repaints.
    void ClearMultiSelection();
    // Removes the selected objects into the undo list; nothing while the
    // loading bar is focused.
    void DeleteSelection();
    ObjectEditor& editor() { return m_editor; }
    const ObjectEditor& editor() const { return m_editor; }
    // A picture file dropped at a point of the viewport: true when the view
    // took it as a new picture there (see InsertImageFile in dialog_insert.h);
    // false for a file that is no picture, a cancelled dialog, or a view
    // that cannot be edited now.
    bool InsertImageFile(const std::string& path, QPoint at, ObjectDialogs& dialogs);

    // The timeline's rows changed objects' times or, with framesMoved, moved
    // frames or pointer samples, or switched a frame off or on: the view
    // rebuilds its frame index when needed and shows the position anew.
    void TimelineEdited(bool framesMoved);

    // With a document: the pointer samples may be dragged unless locked; a
    // change of the document's lock marks the project modified.
    void SetTrackLocked(bool locked);
    // With a document: the recorded pointer and its track shown or hidden; a
    // change of the document's flag marks the project modified.
    void SetCursorTrackVisible(bool visible);

    // The tool mode of the mouse tools: 0 select, move and resize; the
    // insert tools draw a new object with the next drag.
    int GetToolMode() const { return m_editor.tool(); }
    void SelectTool();
    void BeginInsertLine() { beginInsert(kToolLine); }
    void BeginInsertEllipse() { beginInsert(kToolEllipse); }
    void BeginInsertRect() { beginInsert(kToolRect); }
    void BeginInsertControlBar() { beginInsert(kToolControlBar); }
    void BeginInsertTextField() { beginInsert(kToolTextField); }

    // Crop mode's rectangle (movie-area pixels at 100 %) and the pattern laid
    // outside it, drawn over the view in scene 2.
    void SetCropOverlay(const Rect& crop, const QImage& pattern);

    // The clipboard (cam_view_clipboard.cpp). The objects travel under the
    // program's own type, the frame and pasted pictures as images, pasted
    // text as text. Copy puts the selection there (the frame picture when
    // nothing is selected); Cut copies, then deletes the selection with undo.
    // Paste takes, as far as the clipboard offers them, text (a text box or
    // note set up in its dialog and placed with a drag), a picture (saved
    // into the project folder as a picture object placed the same way) and
    // objects (on top, offset, selected). It returns the message for a
    // refused or failed paste, else an empty string.
    static bool IsPasteAvailable();
    void Copy();
    void Cut();
    std::string Paste(ObjectDialogs& dialogs, const PasteTextChooser& chooseText);
    void CopyFrameAsBitmap();
    // The frame picture as a .bmp file; false without a document or when the
    // file cannot be written.
    bool SaveFrameAsBitmap(const std::filesystem::path& path);

    // Crop mode (cam_view_crop.cpp), while the scene is kSceneCrop: the crop
    // rectangle starts as the whole movie and its edges are dragged with the
    // mouse. ApplyCrop gives the cropped copy of the document (null, with the
    // reason in error, when the rectangle leaves nothing); the caller puts it
    // in place of the view's document. EndCropMode ends both ways.
    void BeginCrop();
    std::unique_ptr<glimpser> ApplyCrop(std::string* error);
    void CancelCrop() { EndCropMode(); }
    void EndCropMode();
    const Rect& cropRect() const { return m_crop; }

    // The project window's rulers (not owned; null for none): their scale
    // follows the scroll position and their markers the pointer.
    void SetRulers(CRuber* horizontal, CRuber* vertical);
    void UpdateRulerMarkers(Point pointer);

    int GetScene() const { return m_core.scene; }
    void SetScene(int scene);
    bool IsTrackShown() const { return m_core.showTrack; }
    void SetTrackShown(bool shown);
    // The outlines of the recorded frames' changed blocks over the view.
    bool AreBlocksShown() const { return m_core.showBlocks; }
    void SetBlocksShown(bool shown)
    {
        m_core.showBlocks = shown;
        viewport()->update();
    }

    // EditingView
    glimpser* document() const override { return m_core.document(); }
    Point lastMousePoint() const override { return m_lastMouse; }

    const ViewCore& core() const { return m_core; }
    const ViewComposer& composer() const { return m_composer; }

    // While an insert tool waits for the press or drag that places its
    // object: what the status bar says (a translation key); null otherwise.
    const char* placementPrompt() const { return m_editor.placementPrompt(); }

signals:
    void modifiedChanged(bool modified);
    // placementPrompt changed; the pointer's shape over the view follows.
    void placementPromptChanged(const char* prompt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum CursorId {
        Arrow,
        Cross,
        SizeWE,
        SizeNS,
        SizeNWSE,
        SizeNESW,
        SizeAll,
        Locked,
        TrackPoint,
        CursorCount
    };

    // What the object editor asks of the window.
    class Host final : public EditHost {
    public:
        explicit Host(CCamView& view)
            : m_view(view)
        {
        }
        void InvalidateRect(const Rect& client) override;
        void InvalidateAll() override;
        void SetModified(bool modified) override { m_view.SetModified(modified); }
        void FocusChanged(Shap* focus) override;
        void ObjectAdded(Shap* object) override;
        void ObjectRemoved(Shap* object) override;
        void ObjectsReordered() override;
        void SelectionAdded(Shap* object) override;
        void SelectionCleared() override;
        void PlacementChanged() override;

    private:
        // The timeline's rows when they show this view's document.
        CObjectTree* rows() const;
        CCamView& m_view;
    };

    void beginInsert(int tool);
    // The object editor may act: a document, not in crop mode.
    bool editable() const;
    void syncEditorOrigin();
    // After an undo or redo: the movie length, the timeline and the frame.
    void historyStepped(bool timelineChanged);
    void updateCursor(Point client);
    Size clientSize() const;
    void composeAll();
    // Makes the back buffer for the client size; a new buffer makes every
    // object rebuild its cached drawing.
    void resizeBackBuffer();
    // Moves the play position: through the strip for the current view,
    // else only this view.
    void moveTo(uint32_t t);

    // Playback: one step at its time, the composition of a playing view,
    // the end.
    struct PlayState;
    void startPlayback(int mode);
    void playStep();
    void composePlaying();
    std::vector<Rect> drawPlayCursor(bool direct);
    void paintPlaying(QPainter& painter, const QRect& area);
    void endPlayback(bool ended, uint32_t finalPosition);
    // Crop mode's mouse handling; true when the event was crop mode's.
    bool cropMousePress(Point p);
    bool cropMouseMove(Point p, bool buttonDown);
    bool cropMouseRelease(Point p);
    void paintCropGuide(QPainter& painter);
    std::string pasteText(ObjectDialogs& dialogs, const PasteTextChooser& chooseText, const QString& text);
    std::string pastePicture(ObjectDialogs& dialogs, const QImage& picture);
    std::string pasteObjects(const QByteArray& payload);
    // The flag alone, emitting modifiedChanged when it changes.
    bool setModifiedFlag(bool modified);
    // A step was recorded in the document's history: marks that come in the
    // same turn of the event loop are that step's.
    void stepRecorded();
    // The steps taken back or given again: the flag follows the saved point.
    void markAfterHistoryStep();

    ViewCore m_core;
    ViewComposer m_composer;
    std::recursive_mutex m_composeLock;
    bool m_modified = false;
    // A step was recorded in this turn of the event loop.
    bool m_stepThisTurn = false;
    // Undo or redo is putting objects back.
    bool m_steppingHistory = false;
    bool m_active = false;
    Host m_host { *this };
    ObjectEditor m_editor { m_core, m_host };
    Rect m_crop;
    QImage m_cropPattern;
    int m_nCropEdge = 0;
    Point m_ptGuide;
    CRuber* m_horzRuler = nullptr;
    CRuber* m_vertRuler = nullptr;
    Point m_lastMouse;
    std::array<QCursor, CursorCount> m_cursors;
    struct PlayStateDeleter {
        void operator()(PlayState* play) const;
    };
    std::unique_ptr<PlayState, PlayStateDeleter> m_play;
    // Packing ahead waits while the user seeks, until the position has been
    // still for a while.
    std::optional<PackingPause> m_seekPause;
    QTimer m_seekQuiet;
};

} // namespace kv
