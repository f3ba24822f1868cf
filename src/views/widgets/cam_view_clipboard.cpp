// The editing view's clipboard: copying objects and the frame, pasting
// objects, text and pictures.
#include "core/document/glimpser.h"
#include "objects/project_objects.h"
#include "objects/s_dim.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_text.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "views/clipboard/frame_bitmap.h"
#include "views/clipboard/object_clipboard.h"
#include "views/clipboard/pasted_picture.h"
#include "views/widgets/cam_view.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <system_error>

namespace kv {

namespace {

// The string is built on the first call and lives until the program ends, so the returned
// reference stays valid. Copying, the availability check and pasting all take the format name from
// here, so they cannot drift apart.
const QString& ObjectMime()
{
    static const QString mime = QString::fromLatin1(kObjectClipboardMime);
    return mime;
}

} // namespace

// Asks only which formats are offered and decodes nothing. A true result therefore does not
// promise that Paste will add something: the picture may turn out null or the object data may fail
// to decode.
bool CCamView::IsPasteAvailable()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && (data->hasFormat(ObjectMime()) || data->hasText() || data->hasImage());
}

void CCamView::Copy()
{
    glimpser* doc = m_core.document();
    ShapList* list = m_editor.objects();
    if (!doc || !list)
        return;
    Shap* focus = m_editor.focus();
    const std::vector<Shap*>& selection = m_editor.selection();
    if (!focus && selection.empty()) {
        CopyFrameAsBitmap();
        return;
    }
    // Bottom layer first: the selected objects from the list's tail (the
    // bottom) toward its head, then the focused object.
    std::vector<const Shap*> objects;
    // The focused object is skipped here because it is appended afterwards; otherwise it would be
    // copied twice when it is also selected. With A, B, C, D from head to tail, A, C and D
    // selected and C focused, the result is D, A, C.
    for (auto it = list->objects.rbegin(); it != list->objects.rend(); ++it) {
        Shap* object = it->get();
        if (object != focus && std::find(selection.begin(), selection.end(), object) != selection.end())
            objects.push_back(object);
    }
    if (focus)
        objects.push_back(focus);
    const std::vector<uint8_t> bytes = EncodeObjectClipboard(doc->start_time, objects);
    auto* data = new QMimeData;
    // QByteArray makes its own copy of the bytes, so the vector may go out of scope while the
    // clipboard still holds the data.
    data->setData(
        ObjectMime(), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    // The clipboard takes ownership of the QMimeData, so it must not be deleted or used after this
    // call.
    QApplication::clipboard()->setMimeData(data);
}

void CCamView::Cut()
{
    // Without a focus or selection, Copy takes the whole frame instead, and then there is no
    // object to delete.
    const bool selected = m_editor.focus() || !m_editor.selection().empty();
    Copy();
    if (selected)
        DeleteSelection();
}

void CCamView::CopyFrameAsBitmap()
{
    if (!m_core.document())
        return;
    // Playback seeks and composes the same core under this lock, so the frame is drawn at one
    // steady position.
    std::lock_guard lock(m_composeLock);
    const QImage frame = FrameBitmap(m_core);
    // Leaving before setMimeData keeps the clipboard's earlier content when no frame could be
    // drawn.
    if (frame.isNull())
        return;
    auto* data = new QMimeData;
    data->setImageData(frame);
    QApplication::clipboard()->setMimeData(data);
}

bool CCamView::SaveFrameAsBitmap(const std::filesystem::path& path)
{
    if (!m_core.document())
        return false;
    std::lock_guard lock(m_composeLock);
    const QImage frame = FrameBitmap(m_core);
    return !frame.isNull() && SaveImageAsBitmapFile(frame, path);
}

// Runs text, picture and objects in that order, and one paste can do all three if the clipboard
// offers them. An error from the picture skips the objects. An empty result means no error, which
// includes the cases where nothing was pasted.
std::string CCamView::Paste(ObjectDialogs& dialogs, const PasteTextChooser& chooseText)
{
    if (!editable())
        return {};
    const QMimeData* offered = QApplication::clipboard()->mimeData();
    if (!offered)
        return {};
    // Pasted objects join the selection, whose frame is in client pixels.
    syncEditorOrigin();
    // Read everything first: a dialog below may change the clipboard.
    const bool hasText = offered->hasText();
    const QString text = hasText ? offered->text() : QString();
    const bool hasImage = offered->hasImage();
    // The cast gives a null image when the offered data cannot be converted; pastePicture then
    // returns quietly, without an error.
    const QImage picture = hasImage ? qvariant_cast<QImage>(offered->imageData()) : QImage();
    const bool hasObjects = offered->hasFormat(ObjectMime());
    const QByteArray payload = hasObjects ? offered->data(ObjectMime()) : QByteArray();

    std::string error;
    if (hasText)
        error = pasteText(dialogs, chooseText, text);
    if (error.empty() && hasImage)
        error = pastePicture(dialogs, picture);
    if (error.empty() && hasObjects)
        error = pasteObjects(payload);
    viewport()->update();
    return error;
}

std::string CCamView::pasteText(
    ObjectDialogs& dialogs, const PasteTextChooser& chooseText, const QString& text)
{
    if (text.isEmpty() || !chooseText)
        return {};
    const std::optional<int> choice = chooseText(this);
    if (!choice)
        return {};
    // Text ends at its first zero, as text from the clipboard always did.
    const std::string words = text.section(QChar(0), 0, 0).toStdString();
    // Choice 1 makes a note and any other value a text box; no choice at all has already ended the
    // paste. The lambdas cast without a check, so each must match the type of the object handed
    // over with it.
    if (*choice == 1) {
        auto note = std::make_unique<SDim>(0, 0);
        note->text = words;
        m_editor.BeginDialogInsert(std::move(note), kToolNote, dialogs,
            [](const Shap& s) { return !static_cast<const SDim&>(s).text.empty(); });
    } else {
        auto box = std::make_unique<SText>(0, 0);
        box->text = words;
        m_editor.BeginDialogInsert(std::move(box), kToolText, dialogs,
            [](const Shap& s) { return !static_cast<const SText&>(s).text.empty(); });
    }
    return {};
}

std::string CCamView::pastePicture(ObjectDialogs& dialogs, const QImage& picture)
{
    glimpser* doc = m_core.document();
    ShapList* list = m_editor.objects();
    if (!doc || !list || picture.isNull())
        return {};
    const std::string failed = "The pasted picture could not be saved in the project folder.";
    if (doc->folder.empty())
        return failed;
    // The picture must be on disk before the item is requested, because the item and the new
    // object both refer to it by path.
    const std::optional<std::filesystem::path> path = FreePastedPictureName(doc->folder);
    if (!path || !SaveImageAsBitmapFile(picture, *path))
        return failed;
    SImageItem* item = list->GetImageItem(path->string(), true);
    auto image = std::make_unique<SImage>(0, 0);
    image->fileName = path->string();
    image->item = item;
    // The object's item pointer is a plain one, so its use is counted by hand here. Any new code
    // that sets such a pointer has to keep the count in step.
    if (item)
        ++item->useCount;
    const bool placed = m_editor.BeginDialogInsert(std::move(image), kToolImage, dialogs, [](const Shap& s) {
        const SImageItem* i = static_cast<const SImage&>(s).item;
        return i && i->HasPicture();
    });
    if (!placed) {
        // Nothing uses the new file: it goes, and so does its item.
        std::error_code ec;
        // The error_code overload does not throw, so a file that cannot be removed is left behind
        // without failing the paste.
        std::filesystem::remove(*path, ec);
        list->PurgeUnusedImages();
    } else {
        list->newFiles.push_back(*path);
    }
    return {};
}

std::string CCamView::pasteObjects(const QByteArray& payload)
{
    glimpser* doc = m_core.document();
    ShapList* list = m_editor.objects();
    if (!doc || !list)
        return {};
    // The span only views the payload's bytes, so the payload must stay alive and unchanged while
    // it is decoded.
    ClipboardObjects read = DecodeObjectClipboard(
        std::span(reinterpret_cast<const uint8_t*>(payload.constData()), size_t(payload.size())));
    // Decoding errors return before the selection is cleared or the edit scope opens, so bad data
    // leaves the project and the selection as they were.
    if (!read.error.empty())
        return read.error;
    m_editor.ClearMultiSelection();
    const int64_t t = m_editor.playTime();
    std::vector<Shap*> pasted;
    // One scope spans the whole loop and lasts until the function returns, so the objects are
    // added under a single "Paste" step rather than one each.
    ObjectEditScope step(doc, "Paste");
    for (auto& object : read.objects) {
        // Placing and linking come before AddObject because the move gives the object away; from
        // then on only the returned pointer may be used. All objects are placed with the same play
        // time.
        PlacePastedObject(*object, t);
        LinkPastedPictures(*object, *list);
        pasted.push_back(m_editor.AddObject(std::move(object)));
    }
    for (Shap* object : pasted)
        m_editor.AddToSelection(object);
    // Data that decodes to no objects does not mark the project as modified.
    if (!pasted.empty())
        SetModified(true);
    return {};
}

} // namespace kv
