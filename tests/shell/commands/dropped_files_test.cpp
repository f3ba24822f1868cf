// Files dropped on the main window: a picture joins the open project at the
// drop point after its dialog; a project file opens as a project.
#include "objects/s_image.h"
#include "objects/shap_list.h"
#include "project_frame_fixture.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace kvtest {
namespace {

using DroppedFiles = ProjectFrameTest;

void Drop(kv::CMainFrame& frame, const std::filesystem::path& file, QPoint at)
{
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(file.string())) });
    // A drop comes after the drag entered the window.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
}

TEST_F(DroppedFiles, APictureJoinsTheProjectWhereItFellAndAProjectOpens)
{
    Open();
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const std::filesystem::path png = m_root.path() / "dropped.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
    kv::ShapList& objects = *view->editor().objects();
    const size_t before = objects.objects.size();

    const QPoint client(40, 30);
    WhenModal([](QWidget* dlg) { static_cast<QDialog*>(dlg)->accept(); });
    Drop(*frame, png, view->viewport()->mapTo(frame.get(), client));
    ASSERT_TRUE(deliverEventsUntil([&] { return objects.objects.size() == before + 1; }));
    auto* image = dynamic_cast<kv::SImage*>(objects.objects.front().get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fileName, png.string());
    const kv::Point corner = view->editor().ClientToObject({ client.x(), client.y() });
    EXPECT_EQ((std::array { image->x1, image->y1, image->x2, image->y2 }),
        (std::array { corner.x, corner.y, corner.x + 12, corner.y + 8 }));
    EXPECT_TRUE(m_services.boxes().empty()) << "no \"Open file error!\"";
    EXPECT_EQ(frame->projectWindows().size(), 1u);

    // A project dropped on the same window opens beside the first.
    const std::filesystem::path other = m_root.path() / "Other" / "Other.kvr";
    std::filesystem::create_directories(other.parent_path());
    std::filesystem::copy_file(document->file_path(), other);
    Drop(*frame, other, view->viewport()->mapTo(frame.get(), client));
    ASSERT_TRUE(deliverEventsUntil([&] { return frame->projectWindows().size() == 2; }));
    EXPECT_EQ(objects.objects.size(), before + 1);
    EXPECT_TRUE(m_services.boxes().empty());
}

} // namespace
} // namespace kvtest
