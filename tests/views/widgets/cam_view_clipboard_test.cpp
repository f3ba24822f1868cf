// The editing view's clipboard inside one process: objects copied from one
// project and pasted into it or into another, refused payloads, text and
// pictures from other programs, and the frame picture.
#include "views/widgets/cam_view.h"

#include "../view_test_recording.h"
#include "objects/document_objects_impl.h"
#include "objects/object_dialogs.h"
#include "objects/project_objects.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_rect.h"
#include "objects/s_text.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/clipboard/object_clipboard.h"
#include "views/play_position.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

// Confirms every dialog as it opens, keeping what it was given.
struct ConfirmingDialogs : kv::ObjectDialogs {
    bool RunTextDialog(kv::TextDialogValues& v) override
    {
        seenText = v.text;
        return true;
    }
    bool RunImageDialog(kv::ImageDialogValues& v) override
    {
        seenImage = v.fileName;
        return confirmImage;
    }
    std::string seenText;
    std::string seenImage;
    bool confirmImage = true;
};

// Makes a recording that can hold objects. The objects factory is process-wide and has to be
// installed when the document is created, so it is swapped in around that call and the previous
// one put back afterwards, which keeps other tests in the process unaffected.
std::unique_ptr<kv::glimpser> project(uint32_t start, const std::filesystem::path& folder)
{
    // Setting an empty factory is the way to get hold of the current one, as the call returns what
    // it replaces.
    const auto previous = kv::setDocumentObjectsFactory({});
    kv::installProjectObjects();
    kvtest::SyntheticOptions o;
    o.frames = 20;
    o.startTime = start;
    auto doc = kvtest::syntheticRecording(o);
    kv::setDocumentObjectsFactory(previous);
    doc->folder = folder.string();
    return doc;
}

// Two projects with different start times, each in its own view. Neither view is made active, so
// each can be moved to a time of its own. Both projects share one folder, and only the source has
// an object to begin with.
struct ViewClipboard : ::testing::Test {
    ViewClipboard()
    {
        kv::RegisterBuiltinShapKinds();
        source = project(10000, dir.path());
        target = project(50000, dir.path());
        for (kv::CCamView* v : { &first, &second }) {
            v->resize(500, 400);
            v->show();
        }
        kv::SetCurrentTimelineStrip(&strip);
        first.SetDocument(source.get());
        second.SetDocument(target.get());
        // Object times are on the recording's clock, not relative to its start: with the start at
        // 10000 this object appears 300 ms into the project.
        auto r = std::make_unique<kv::SRect>(10300, 12800); // 2.5 s
        r->x1 = 20, r->y1 = 30, r->x2 = 80, r->y2 = 90;
        rect = r.get();
        kv::projectObjectsOf(*source)->Shapes().AddFirst(std::move(r));
    }
    // The strip and the views are members about to be destroyed, so the process-wide pointers to
    // them are cleared first. The clipboard is shared as well, and emptying it keeps one test's
    // copy from being pasted by the next.
    ~ViewClipboard() override
    {
        kv::SetCurrentTimelineStrip(nullptr);
        kv::SetCurrentEditingView(nullptr);
        QApplication::clipboard()->clear();
    }
    static kv::ShapList& shapes(kv::glimpser& doc) { return kv::projectObjectsOf(doc)->Shapes(); }
    static std::optional<int> textBox(QWidget*) { return 0; }

    // Members are built in the order of their declaration, and a QWidget needs an existing
    // QApplication, so this one has to stay above the views; the comma discards the reference and
    // stores 0. In reverse order, the views are destroyed before the strip and the projects they
    // use, and the folder goes last.
    int app = (kvtest::widgetTestApp(), 0); // before any widget
    kvtest::TempDir dir;
    std::unique_ptr<kv::glimpser> source;
    std::unique_ptr<kv::glimpser> target;
    kv::PlayPosition strip;
    kv::CCamView first;
    kv::CCamView second;
    kv::Shap* rect = nullptr;
    ConfirmingDialogs dialogs;
};

// A pasted object starts at the position of the view it is pasted into and keeps its length.
// Position 700 in the first project gives 10000 + 700 = 10700 and an end of 13200; position 300 in
// the second gives 50300 and 52800.
TEST_F(ViewClipboard, ObjectsKeepTheirDurationInAnyProjectAndEachPasteIsOffset)
{
    first.editor().SetFocusObject(rect);
    first.Copy();
    ASSERT_TRUE(kv::CCamView::IsPasteAvailable());

    first.Seek(700);
    second.Seek(300);
    EXPECT_EQ(first.Paste(dialogs, textBox), "");
    EXPECT_EQ(second.Paste(dialogs, textBox), "");
    EXPECT_EQ(second.Paste(dialogs, textBox), "");

    ASSERT_EQ(shapes(*source).objects.size(), 2u);
    // The paste goes to the front of the list, so the front object is the new one and the copied
    // original lies behind it.
    const kv::Shap& same = *shapes(*source).objects.front();
    EXPECT_EQ(same.startTime, 10700);
    EXPECT_EQ(same.endTime, 10700 + 2500);
    EXPECT_EQ(same.x1, 30);
    EXPECT_EQ(same.y2, 100);
    ASSERT_EQ(shapes(*target).objects.size(), 2u);
    for (const auto& other : shapes(*target).objects) {
        EXPECT_EQ(other->startTime, 50300);
        EXPECT_EQ(other->endTime, 50300 + 2500);
        EXPECT_EQ(other->x1, 30); // 10 off the copied object, not off the first copy
    }
    // The pasted objects are the selection of the view they went to.
    EXPECT_EQ(second.editor().selection().size(), 1u);
    EXPECT_TRUE(second.IsModified());
    // Each paste is one step: undo takes the newest back, redo gives it again.
    second.Undo();
    EXPECT_EQ(shapes(*target).objects.size(), 1u);
    second.Redo();
    ASSERT_EQ(shapes(*target).objects.size(), 2u);
    EXPECT_EQ(shapes(*target).objects.front()->startTime, 50300);
    EXPECT_EQ(second.editor().history()->UndoName(), "Paste");
}

// Cut has two meanings. Without a selection it puts the current frame on the clipboard as a
// picture and leaves the objects alone; with one it removes the selected object in a step that can
// be undone.
TEST_F(ViewClipboard, CutWithNothingSelectedCopiesTheFrameAndDeletesNothing)
{
    first.Seek(500);
    first.Cut();
    EXPECT_EQ(shapes(*source).objects.size(), 1u);
    const QImage frame = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
    // Both pictures get a full alpha byte before the comparison, because the clipboard may hand
    // the image back in a format that treats alpha differently; what counts is the colour. Point
    // (50, 60) lies within the object's 20..80 by 30..90, and time 10500 within its 10300..12800,
    // while (300, 10) lies clear of it.
    ASSERT_EQ(frame.size(), QSize(320, 240)); // the capture area at 100 %
    // The object over the recording is part of the picture.
    EXPECT_NE(frame.pixel(50, 60) | 0xFF000000u,
        kvtest::referencePicture(*source, 10500).pixel(50, 60) | 0xFF000000u);
    EXPECT_EQ(frame.pixel(300, 10) | 0xFF000000u,
        kvtest::referencePicture(*source, 10500).pixel(300, 10) | 0xFF000000u);

    first.editor().SetFocusObject(rect);
    first.Cut();
    EXPECT_TRUE(shapes(*source).objects.empty());
    EXPECT_TRUE(first.CanUndo());
}

TEST_F(ViewClipboard, DamagedPayloadIsRefusedWithAMessage)
{
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    auto* data = new QMimeData;
    // The length is passed explicitly because the bytes contain zeros, at the first of which
    // QByteArray would otherwise stop.
    data->setData(
        QString::fromLatin1(kv::kObjectClipboardMime), QByteArray("\x10\x27\0\0\xff\xff\xff\x7f\x0a", 9));
    QApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(second.Paste(dialogs, textBox), kv::DamagedClipboardMessage());
    EXPECT_TRUE(shapes(*target).objects.empty());
}

// Foreign content does not go straight into the project. It passes through a dialog, becomes the
// editor's pending object with the matching tool selected, and enters the list when a drag is
// committed.
TEST_F(ViewClipboard, TextAndPicturesFromOtherProgramsBecomeObjectsToPlace)
{
    QApplication::clipboard()->setText(QStringLiteral("Hello from elsewhere"));
    EXPECT_EQ(second.Paste(dialogs, textBox), "");
    EXPECT_EQ(dialogs.seenText, "Hello from elsewhere");
    ASSERT_NE(second.editor().pendingObject(), nullptr);
    EXPECT_EQ(second.GetToolMode(), kv::kToolText);

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QApplication::clipboard()->setImage(picture);
    EXPECT_EQ(second.Paste(dialogs, textBox), "");
    // A pasted picture is written as a file into the project's folder, and the dialog is given
    // that file's path.
    EXPECT_EQ(dialogs.seenImage, (dir / "DIB1000.bmp").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "DIB1000.bmp"));
    EXPECT_EQ(second.GetToolMode(), kv::kToolImage);
    const auto* image = dynamic_cast<const kv::SImage*>(second.editor().pendingObject());
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->item, nullptr);
    EXPECT_EQ(image->item->GetSize().cx, 30);
    // A drag places it.
    kv::ObjectEditor& editor = second.editor();
    // The drag calls the editor directly instead of sending mouse events, so the editor's origin
    // has to be set from the view's transform by hand. Adding it to the points makes the drag
    // independent of where the view places the recording.
    editor.SetOrigin(second.core().transform(second.GetScrollPosition()).Origin());
    const kv::Point o = editor.origin();
    editor.StartNewObject({ o.x + 100, o.y + 50 });
    editor.DragNewObject({ o.x + 130, o.y + 70 });
    editor.CommitNewObject();
    ASSERT_EQ(shapes(*target).objects.size(), 1u);
    EXPECT_EQ(shapes(*target).objects.front()->type, kv::SHAP_IMAGE);

    // A cancelled picture leaves no file behind, and never overwrites one.
    dialogs.confirmImage = false;
    EXPECT_EQ(second.Paste(dialogs, textBox), "");
    EXPECT_EQ(dialogs.seenImage, (dir / "DIB1001.bmp").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "DIB1001.bmp"));
    EXPECT_TRUE(std::filesystem::exists(dir / "DIB1000.bmp"));
}

} // namespace
