/*
 * Lists the recordings of a portfolio folder in a dialog and previews the selected one by decoding
 * the first block of its project's first frame. Each row carries the entry's exact bytes beside
 * its shown name, and preview, deletion and opening all build on those bytes. Listing selects the
 * first row, which triggers the preview through the list's signal. Messages and the opening of the
 * built page go through two replaceable callbacks, which the free review function takes as
 * arguments, so it works without the dialog.
 */
#include "shell/widgets/portfolio/portfolio_dlg.h"

#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"
#include "core/imaging/rgb_rows.h"
#include "platform/app_services.h"
#include "platform/archive.h"
#include "platform/shown_name.h"
#include "shell/commands/widgets/open_in_browser.h"
#include "shell/portfolio/portfolio.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr QSize kThumbnailSize(200, 150);

// The exact name of the entry a row of the list shows.
std::string entryOf(const QListWidgetItem& item)
{
    // The row's visible text is a display form and may differ from the name on disk, so paths are
    // built from these stored bytes.
    return item.data(Qt::UserRole).toByteArray().toStdString();
}

} // namespace

QImage ProjectThumbnail(const std::filesystem::path& project)
{
    try {
        Archive ar = Archive::forReading(project);
        glimpser document;
        const std::unique_ptr<rect_item> frame = document.read_first_frame(ar);
        // Block 0 is decoded below, so a frame without blocks counts as having no picture.
        if (!frame || frame->count == 0)
            return {};
        const SurfacePtr block = decode_block(*frame, 0);
        if (!block)
            return {};
        QImage image(block->width(), block->height(), QImage::Format_RGB888);
        const RgbRows rows(*block);
        // Each row is written through scanLine because QImage pads RGB888 rows to a multiple of 4
        // bytes: a 201 pixel row has 603 bytes of colour but takes 604.
        for (int y = 0; y < block->height(); ++y)
            rows.convert(block->row(y), block->width(), image.scanLine(y));
        return image;
    } catch (const ArchiveException&) {
        return {};
    }
}

void ShowPortfolioReview(const std::filesystem::path& folder, const std::filesystem::path& programFolder,
    const CEduDlg3::MessageBox& box, const CEduDlg3::OpenPage& openPage)
{
    const FileResult built = BuildPortfolioReview(folder, programFolder);
    if (!built) {
        box("The portfolio page could not be made.\n" + built.error, MB_OK);
        return;
    }
    if (!openPage(folder / kPortfolioPage))
        box("The portfolio page could not be opened in the browser.", MB_OK);
}

CEduDlg3::CEduDlg3(std::filesystem::path folder, std::filesystem::path programFolder, QWidget* parent)
    : QDialog(parent)
    , m_folder(std::move(folder))
    , m_programFolder(std::move(programFolder))
    , m_box([this](const std::string& text, unsigned style) {
        // Captures this so that the message box gets the dialog as its parent.
        return CMainFrame::RunMainMessageBox(this, text, style);
    })
    , m_openPage([](const std::filesystem::path& page) {
        return OpenInBrowser(QString::fromStdString(page.string()));
    })
{
    setWindowTitle("Open for pupils");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("My learning portfolio", this));
    // How recordings get here: the folder's path is a value, the sentence
    // around it is translated.
    m_hint = new QLabel(QString::fromStdString(PortfolioEntriesHint(ShownName(m_folder.string()))), this);
    m_hint->setObjectName("entriesHint");
    m_hint->setWordWrap(true);
    // Marked before TranslateWindow runs at the end of the constructor, as the label already holds
    // its finished text.
    KeepUntranslated(m_hint);
    layout->addWidget(m_hint);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName("entries");
    // Connected before ListEntries fills the list, so that the first selection already draws its
    // picture.
    connect(m_list, &QListWidget::currentRowChanged, this, &CEduDlg3::OnEntryChange);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CEduDlg3::accept);
    row->addWidget(m_list, 1);
    m_thumbnail = new QLabel(this);
    m_thumbnail->setObjectName("thumbnail");
    m_thumbnail->setFixedSize(kThumbnailSize);
    m_thumbnail->setFrameShape(QFrame::Box);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    row->addWidget(m_thumbnail);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // An auto-default button in a dialog becomes the default when it gets the focus. With that
        // off, Enter in the list goes to OK, the one default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* review = addButton("review", "&Review my learning portfolio");
    connect(review, &QPushButton::clicked, this, &CEduDlg3::OnReview);
    m_delete = addButton("delete", "&Delete");
    connect(m_delete, &QPushButton::clicked, this, &CEduDlg3::OnDelete);
    buttons->addStretch();
    m_ok = addButton("ok", "&OK");
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CEduDlg3::accept);
    connect(addButton("cancel", "&Cancel"), &QPushButton::clicked, this, &CEduDlg3::reject);
    layout->addLayout(buttons);
    resize(560, 300);
    TranslateWindow(this);
    // Room for the translated text with its mnemonic.
    review->setMinimumWidth(review->sizeHint().width() + 16);

    std::error_code ec;
    // The error code overload keeps a failed creation from throwing out of the constructor; the
    // result is not looked at and the listing follows either way.
    std::filesystem::create_directories(m_folder, ec);
    ListEntries();
}

void CEduDlg3::ListEntries()
{
    m_list->clear();
    // The list shows each name as it reads and keeps its exact bytes.
    for (const std::string& entry : ListPortfolioEntries(m_folder, true)) {
        auto* item = new QListWidgetItem(QString::fromStdString(ShownName(entry)), m_list);
        item->setData(Qt::UserRole, QByteArray::fromStdString(entry));
    }
    const bool any = m_list->count() > 0;
    // Selecting row 0 loads its picture through OnEntryChange. An empty list has no row to do
    // that, and OnEntryChange leaves the old picture when nothing is selected, so it is cleared
    // here.
    if (any)
        m_list->setCurrentRow(0);
    else
        m_thumbnail->clear();
    m_ok->setEnabled(any);
    m_delete->setEnabled(any);
}

void CEduDlg3::OnEntryChange()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const QImage image = ProjectThumbnail(PortfolioProjectPath(m_folder, entryOf(*item)));
    if (image.isNull())
        return; // the previous picture stays
    // The 4 pixels taken off each side length leave room for the label's box, giving at most 196 x
    // 146. A 1280 x 720 frame is limited by its width and becomes 196 x 110.
    m_thumbnail->setPixmap(QPixmap::fromImage(
        image.scaled(kThumbnailSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void CEduDlg3::OnDelete()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const std::string entry = entryOf(*item);
    if (m_box("Delete the recording \"" + ShownName(entry) + "\" with all its files?", MB_YESNO) != IDYES)
        return;
    if (const FileResult r = DeletePortfolioEntry(m_folder, entry); !r)
        m_box("The recording could not be deleted.\n" + r.error, MB_OK);
    // Read again after a failure too, so the rows follow what the folder now holds. The selection
    // returns to the first row.
    ListEntries();
}

void CEduDlg3::OnReview()
{
    ShowPortfolioReview(m_folder, m_programFolder, m_box, m_openPage);
    // Closes without a choice whether or not the page was built: chosenProject stays empty and the
    // result is not OK.
    reject();
}

// OK and a double click both end here. Without a selected row the dialog stays open; otherwise the
// path is stored before the base class closes the dialog, so it is ready when the caller sees the
// result.
void CEduDlg3::accept()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    m_chosen = PortfolioProjectPath(m_folder, entryOf(*item));
    QDialog::accept();
}

} // namespace kv
