/*
 * Lets the user choose a picture from the project's store or from disk and previews it, animated
 * where it has several frames. A list selection goes through select and a browsed file through
 * ShowFile; both set the file name and hand the picture to setPreview. A timer drives Tick, which
 * advances the frame and repaints the preview area. Only accept asks the store for the final item,
 * so browsing alone adds nothing to the project.
 */
#include "dialogs/widgets/image_sound/image_dialog.h"

#include "objects/picture_file_loader.h"
#include "objects/s_image_item.h"
#include "objects/shap_list.h"
#include "platform/app_services.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "platform/shown_name.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace kv {

namespace {

// The preview area: the checkerboard and the picture fitted into it.
class PreviewArea : public QWidget {
public:
    explicit PreviewArea(const CImageDlg& dialog, QWidget* parent)
        : QWidget(parent)
        , m_dialog(dialog)
    {
        setMinimumSize(200, 150);
    }

protected:
    // Composes the checkerboard and the picture in a 24-bit Dib, because items draw on a Canvas,
    // and then copies the result to a QImage for Qt. If the Dib cannot be made, nothing is
    // painted.
    void paintEvent(QPaintEvent*) override
    {
        const int w = width(), h = height();
        auto dib = Dib::create(w, h, 24);
        if (!dib)
            return;
        for (int y = 0; y < h; ++y) {
            uint8_t* row = dib->scanLine(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t c = CheckerColourAt(x, y);
                // The bytes lie in the row as blue, green, red, and the colour value carries blue
                // in its high byte: 0x112233 is stored as 11, 22, 33 and read back below as red
                // 33, green 22, blue 11.
                row[3 * x] = uint8_t(c >> 16), row[3 * x + 1] = uint8_t(c >> 8), row[3 * x + 2] = uint8_t(c);
            }
        }
        if (SImageItem* item = m_dialog.preview()) {
            const Size size = item->GetSize();
            const Rect r = PreviewPictureRect(Rect { 0, 0, w, h }, size.cx, size.cy);
            Canvas canvas(*dib);
            if (!r.isEmpty())
                item->Draw(canvas, r.left, r.top, r.width(), r.height());
        }
        QImage out(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = dib->scanLine(y);
            for (int x = 0; x < w; ++x)
                out.setPixel(x, y, qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        }
        QPainter(this).drawImage(0, 0, out);
    }

private:
    const CImageDlg& m_dialog;
};

} // namespace

CImageDlg::CImageDlg(const ImageDialogValues& values, ShapList* store, QWidget* parent)
    : QDialog(parent)
    , m_values(values)
    , m_store(store)
    , m_list(new QListWidget(this))
    , m_file(new QLineEdit(this))
    , m_previewArea(nullptr)
    , m_timer(new QTimer(this))
{
    setWindowTitle(TranslatedQ("Image"));
    // Must run before the first row is selected below, since setPreview reads this clock to
    // restart the animation.
    m_clock.start();
    m_list->setObjectName(QStringLiteral("images"));
    m_file->setReadOnly(true);
    m_previewArea = new PreviewArea(*this, this);
    auto* browse = new QPushButton(TranslatedQ("&Browse..."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(TranslatedQ("Images"), this), 0, 0);
    grid->addWidget(m_list, 1, 0, 3, 1);
    grid->addWidget(new QLabel(TranslatedQ("Preview"), this), 0, 1);
    grid->addWidget(m_previewArea, 1, 1);
    grid->addWidget(browse, 2, 1, Qt::AlignRight);
    grid->addWidget(new QLabel(TranslatedQ("File"), this), 4, 0);
    grid->addWidget(m_file, 5, 0, 1, 2);
    grid->addWidget(buttons, 6, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CImageDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CImageDlg::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
            TranslatedQ(
                "All Formats (*.jpg *.jpe *.jpeg *.bmp *.tga *.gif *.png);;JPEG (*.jpg);;PNG (*.png);;BMP "
                "(*.bmp);;Targa file (*.tga);;GIF (*.gif);;All Files (*)"));
        if (!path.isEmpty())
            ShowFile(path.toStdString());
    });
    // Connected before the list is filled, so that setCurrentRow below already runs select and
    // shows the initial picture.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { select(row); });

    if (m_store) {
        std::vector<std::string> names;
        for (const auto& item : m_store->images) {
            names.push_back(item->name);
            m_list->addItem(QString::fromStdString(ShownName(item->name)));
        }
        const int row = InitialImageSelection(names, m_values.fileName, int(names.size()) - 1);
        if (row >= 0)
            m_list->setCurrentRow(row);
    }
    m_file->setText(QString::fromStdString(ShownName(m_values.fileName)));
    connect(m_timer, &QTimer::timeout, this, [this] { Tick(now()); });
    m_timer->start(100);
}

CImageDlg::~CImageDlg() = default;

// Every change of preview comes through here. A picture of the store is passed with a null owned
// pointer, one loaded from a file together with its ownership. Replacing m_ownedPreview frees the
// picture loaded before, so m_preview must be replaced in the same call or it would dangle.
void CImageDlg::setPreview(SImageItem* item, std::unique_ptr<SImageItem> owned)
{
    m_ownedPreview = std::move(owned);
    m_preview = item;
    m_animation.Restart(now());
    m_previewArea->update();
}

void CImageDlg::select(int row)
{
    // The row is -1 when the list has no current item.
    if (row < 0 || !m_store || row >= int(m_store->images.size()))
        return;
    m_values.fileName = m_store->images[size_t(row)]->name;
    setPreview(m_store->FindImageItemByName(m_values.fileName), nullptr);
    m_file->setText(QString::fromStdString(ShownName(m_values.fileName)));
}

void CImageDlg::ShowFile(const std::string& path)
{
    m_values.fileName = path;
    // A picture the store already holds under this path is shown from there instead of being
    // loaded a second time.
    SImageItem* held = m_store ? m_store->FindImageItemByName(path) : nullptr;
    if (held) {
        setPreview(held, nullptr);
    } else {
        auto loaded = std::make_unique<SImageItem>();
        // When loading fails the preview becomes empty, but the path stays as the chosen file name
        // and is still shown in the file box.
        SImageItem* shown = LoadPictureFile(path, *loaded) ? loaded.get() : nullptr;
        if (shown)
            loaded->name = path;
        setPreview(shown, shown ? std::move(loaded) : nullptr);
    }
    m_file->setText(QString::fromStdString(ShownName(path)));
}

void CImageDlg::Tick(uint32_t nowMs)
{
    // The animation clock decides from the time, frame count and duration whether a new frame is
    // due; the timer's 100 ms beat only sets how often it is asked.
    if (m_preview && m_animation.Tick(nowMs, m_preview->GetFrameCount(), m_preview->GetFrameDuration())) {
        m_preview->NextFrame();
        m_previewArea->update();
    }
}

void CImageDlg::accept()
{
    if (!m_store)
        return; // without a project there is nothing to pick into
    // The timer is stopped and the preview dropped before the dialog closes, so no tick or repaint
    // reaches a picture after the result has been taken.
    m_timer->stop();
    m_values.item = m_store->GetImageItem(m_values.fileName, true);
    setPreview(nullptr, nullptr);
    QDialog::accept();
}

bool RunImageDialog(QWidget* parent, ImageDialogValues& values, ShapList* store)
{
    CImageDlg dialog(values, store, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Copied back only here, so a cancelled dialog leaves the caller's values untouched.
    values = dialog.values();
    return true;
}

} // namespace kv
