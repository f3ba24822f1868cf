/*
 * Shows the recorded pointers and the pointer library as two lists, with a preview between the
 * user's clicks and the page model. List selections and buttons go to the model first; the page
 * then rebuilds the affected list, repaints the preview where needed and asks the model which
 * buttons to enable. The model does not notify the page, so handlers have to do this refresh
 * themselves. Rows match the indexes of the document's cursors and of the library's entries, which
 * is why the lists are refilled after a change.
 */
#include "dialogs/widgets/mouse_sheet/mouse_page0.h"

#include "core/document/glimpser.h"
#include "dialogs/widgets/mouse_sheet/dib_picture.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

// The preview frame: the picture unscaled at its top-left corner and a red
// mark on the hotspot; a click inside sets the hotspot.
class PointerPreview : public QWidget {
public:
    PointerPreview(PointerPageModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
        setObjectName("preview");
        setFixedSize(96, 96);
        setCursor(Qt::CrossCursor);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // drawRect with a one-pixel pen reaches one pixel past the rectangle's size, so the
        // rectangle is shrunk to keep the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const ma& preview = m_model.preview();
        if (!preview.picture)
            return;
        // Drawn after the frame, at the origin and at natural size, so a widget coordinate is also
        // a picture coordinate and a click needs no conversion.
        painter.drawImage(0, 0, QImageOfDib32(*preview.picture));
        // Centred on the hotspot: for (10, 5) it fills x 9 to 11 and y 4 to 6.
        painter.fillRect(preview.hotspot_x - 1, preview.hotspot_y - 1, 3, 3, QColor(255, 0, 0));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint p = event->position().toPoint();
        // The model gets the widget's size along with the point and decides whether the click
        // counts; a repaint follows when it returns true.
        if (event->button() == Qt::LeftButton && m_model.ClickPreview(p.x(), p.y(), width(), height()))
            update();
    }

private:
    PointerPageModel& m_model;
};

namespace {

// A row picture: the recorded shape as the screen showed it (the AND mask of
// the stacked bitmap's upper half, then its lower half XORed in; the lower
// half alone for an invert-only shape) over the row's background, and the
// replacement picture at x 128.
QImage CursorRowPicture(const cursor_item& c, int height, const QColor& background)
{
    QImage image(200, height, QImage::Format_ARGB32);
    image.fill(background);
    if (c.bitmap) {
        // The bitmap stacks two squares: the mask starts at row 0 and the colours at row
        // b.width(). A 32 by 64 bitmap gives side 32, with colours from row 32. The min and the
        // second loop condition keep reads inside a bitmap of other proportions.
        const Dib& b = *c.bitmap;
        const int side = std::min(b.width(), b.height() / 2);
        // Puts the hotspot's line at mid-height: with height 40 and hotspot_y 4, d is 16 and that
        // line lands on 16 + 4 = 20.
        const int d = height / 2 - c.hotspot_y;
        for (int y = 0; y < side && b.width() + y < b.height(); ++y)
            for (int x = 0; x < side; ++x) {
                const int px = 12 + d + x, py = d + y;
                // d can be negative or push the shape past an edge, so pixels outside the row
                // picture are dropped.
                if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                    continue;
                const uint32_t mask = c.ibeam ? 0xFFFFFFu : b.pixel(x, y) & 0xFFFFFFu;
                const uint32_t colour = b.pixel(x, b.width() + y) & 0xFFFFFFu;
                // Mask 0 replaces the background with the colour, mask FFFFFF with colour 0 leaves
                // it alone, and mask FFFFFF with colour FFFFFF inverts it, turning white into
                // black. The alpha is forced opaque because the masks cover the colour bits alone.
                image.setPixel(px, py, 0xFF000000u | ((image.pixel(px, py) & mask) ^ colour));
            }
    }
    if (c.replacement) {
        QPainter painter(&image);
        painter.drawImage(128, (height - c.replacement->height()) / 2, QImageOfDib32(*c.replacement));
    }
    return image;
}

} // namespace

CMousePage0::CMousePage0(glimpser* document, MouseArrow& library, QWidget* parent)
    : QWidget(parent)
    , m_model(document, library)
    , m_library(library)
    , m_document(document)
{
    setObjectName("pointersPage");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(TranslatedQ("Pointers"), this), 0, 0);
    grid->addWidget(new QLabel(TranslatedQ("Customize"), this), 0, 2);
    m_cursors = new QListWidget(this);
    m_cursors->setObjectName("cursors");
    m_cursors->setMinimumSize(220, 220);
    grid->addWidget(m_cursors, 1, 0);
    auto* middle = new QVBoxLayout;
    m_replace = new QPushButton(TranslatedQ("&Replace"), this);
    m_replace->setObjectName("replace");
    m_resume = new QPushButton(TranslatedQ("Resume"), this);
    m_resume->setObjectName("resume");
    middle->addStretch(1);
    middle->addWidget(m_replace);
    middle->addWidget(m_resume);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    m_libraryList = new QListWidget(this);
    m_libraryList->setObjectName("library");
    m_libraryList->setMinimumSize(160, 220);
    grid->addWidget(m_libraryList, 1, 2);
    auto* right = new QVBoxLayout;
    m_preview = new PointerPreview(m_model, this);
    right->addWidget(m_preview);
    auto* browseButton = new QPushButton(TranslatedQ("&Browse..."), this);
    browseButton->setObjectName("browse");
    m_add = new QPushButton(TranslatedQ("&Add"), this);
    m_add->setObjectName("add");
    m_delete = new QPushButton(TranslatedQ("&Delete"), this);
    m_delete->setObjectName("delete");
    right->addWidget(browseButton);
    right->addWidget(m_add);
    right->addWidget(m_delete);
    right->addStretch(1);
    grid->addLayout(right, 1, 3);

    // Both lists are filled before the signals are connected, so setting the initial rows does not
    // run the selection handlers.
    fillCursorRows();
    fillLibraryRows();
    connect(m_cursors, &QListWidget::currentRowChanged, this, [this](int row) {
        m_model.SelectCursor(row);
        updateButtons();
    });
    connect(m_libraryList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_model.SelectLibrary(row);
        m_preview->update();
        updateButtons();
    });
    connect(m_replace, &QPushButton::clicked, this, [this] {
        m_model.Replace();
        // The row picture includes the replacement, so the rows have to be drawn again.
        // fillCursorRows blocks the list's signals itself.
        fillCursorRows();
        updateButtons();
    });
    connect(m_resume, &QPushButton::clicked, this, [this] {
        m_model.Resume();
        fillCursorRows();
        updateButtons();
    });
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        // A negative result leaves the list as it is.
        if (m_model.Add() >= 0) {
            // fillLibraryRows does not block signals, so its callers do. Otherwise restoring the
            // current row would run the handler above and call SelectLibrary in the middle of the
            // rebuild.
            QSignalBlocker block(m_libraryList);
            fillLibraryRows();
        }
        updateButtons();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_model.Delete();
        {
            QSignalBlocker block(m_libraryList);
            fillLibraryRows();
        }
        m_preview->update();
        updateButtons();
    });
    updateButtons();
}

void CMousePage0::fillCursorRows()
{
    // Keeps the rebuild from reaching SelectCursor; the selection travels from the model to the
    // list here, not back.
    QSignalBlocker block(m_cursors);
    m_cursors->clear();
    const QColor window = palette().color(QPalette::Base);
    for (int i = 0; i < m_model.cursorCount(); ++i) {
        const int height = m_model.cursorRowHeight(i);
        auto* item = new QListWidgetItem(m_cursors);
        // The model's count must not exceed the size of the document's cursor list, as the index
        // is not checked here.
        const QImage picture = CursorRowPicture(m_document->track.cursors[size_t(i)], height, window);
        item->setData(Qt::DecorationRole, QPixmap::fromImage(picture));
        item->setSizeHint(QSize(picture.width(), height + 2));
    }
    m_cursors->setIconSize(QSize(200, 128));
    m_cursors->setCurrentRow(m_model.cursorSelection());
}

void CMousePage0::fillLibraryRows()
{
    m_libraryList->clear();
    // Minimum icon size, which also applies when the library is empty or its entries have no
    // pictures.
    int widest = 16, tallest = 6;
    for (size_t i = 0; i < m_library.entries.size(); ++i) {
        const ma& entry = *m_library.entries[i];
        auto* item = new QListWidgetItem(m_libraryList);
        // The tooltip shows the name as ShownName returns it, while the item's data keeps the
        // unchanged name.
        item->setToolTip(QString::fromStdString(ShownName(entry.name)));
        item->setData(Qt::UserRole, QString::fromStdString(entry.name));
        if (entry.picture) {
            item->setData(Qt::DecorationRole, QPixmap::fromImage(QImageOfDib32(*entry.picture)));
            widest = std::max(widest, int(entry.picture->width()));
            tallest = std::max(tallest, int(entry.picture->height()));
        }
        item->setSizeHint(QSize(widest + 24, m_model.libraryRowHeight(int(i)) + 4));
    }
    m_libraryList->setIconSize(QSize(widest, tallest));
    m_libraryList->setCurrentRow(m_model.librarySelection());
}

int CMousePage0::libraryRowOf(const std::string& name) const
{
    // Searches the library rather than the list widget, so the result is a list row only while the
    // two are in step. With duplicate names the first one wins.
    for (size_t i = 0; i < m_library.entries.size(); ++i)
        if (m_library.entries[i]->name == name)
            return int(i);
    return -1;
}

void CMousePage0::updateButtons()
{
    m_replace->setEnabled(m_model.canReplace());
    m_resume->setEnabled(m_model.canResume());
    m_add->setEnabled(m_model.canAdd());
    m_delete->setEnabled(m_model.canDelete());
}

void CMousePage0::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, TranslatedQ("Open"), QString(),
        TranslatedQ(
            "All Formats (*.jpg *.bmp *.tga *.gif *.png);;JPEG (*.jpg);;PNG (*.png);;BMP (*.bmp);;Targa file "
            "(*.tga);;GIF (*.gif);;All Files (*)"));
    if (file.isEmpty())
        return;
    // The file goes to the model and appears in the preview; the library list is not refilled
    // here, but after a successful Add.
    m_model.Browse(file.toStdString());
    m_preview->update();
    updateButtons();
}

} // namespace kv
