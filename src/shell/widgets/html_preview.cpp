/*
 * Keeps track of one window for HTML pages in g_pHtmlPreview. ShowHtmlPreview makes or reuses it,
 * sizes it through HtmlPreviewGeometry and has Navigate load the page. Closing the window deletes
 * it, which empties the pointer, so the next call makes a new one.
 */
#include "shell/widgets/html_preview.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

QPointer<CHtmlPreview> g_pHtmlPreview;

} // namespace

// With the default metrics, 800x600 content on a 1920x1080 screen gives 800+80+8 = 888 by
// 600+80+8+24 = 712 at (516, 184). The last max keeps each side at least one pixel.
Rect HtmlPreviewGeometry(
    int contentWidth, int contentHeight, int screenWidth, int screenHeight, const PreviewFrameMetrics& m)
{
    const int width = std::min(contentWidth + 5 * m.scrollArrow + 2 * m.border, screenWidth);
    const int height = std::min(
        contentHeight + 5 * m.scrollArrow + 2 * m.border + m.caption, screenHeight - m.border - m.caption);
    const int x = std::max(0, (screenWidth - width) / 2);
    const int y = std::max(0, (screenHeight - height) / 2);
    return Rect::fromSize(x, y, std::max(width, 1), std::max(height, 1));
}

CHtmlPreview::CHtmlPreview(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTextBrowser(this);
    m_view->setObjectName("htmlView");
    m_view->setOpenExternalLinks(false);
    m_view->setOpenLinks(true);
    layout->addWidget(m_view);
}

CHtmlPreview::~CHtmlPreview()
{
    // After ClearHtmlPreviewWindow a newer window may be the tracked one, and the end of the older
    // must not drop it.
    if (g_pHtmlPreview == this)
        g_pHtmlPreview = nullptr;
}

void CHtmlPreview::Navigate(const QString& urlOrPath)
{
    QUrl url(urlOrPath);
    // A drive path such as C:/a.html parses with the scheme "c", so an existing file counts as
    // local whatever its scheme.
    if (url.scheme().isEmpty() || QFileInfo::exists(urlOrPath))
        url = QUrl::fromLocalFile(QFileInfo(urlOrPath).absoluteFilePath());
    m_view->setSource(url);
}

void CHtmlPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus();
    QWidget::mouseMoveEvent(event);
}

CHtmlPreview* ShowHtmlPreview(QWidget* owner, const QString& title, const QString& url, const Rect& content)
{
    // The owner matters only here; a reused window keeps its first one.
    if (!g_pHtmlPreview)
        g_pHtmlPreview = new CHtmlPreview(owner);
    CHtmlPreview* w = g_pHtmlPreview;
    if (w->isMinimized())
        w->showNormal();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    const Rect r = HtmlPreviewGeometry(content.width(), content.height(), size.width(), size.height());
    w->setGeometry(r.left, r.top, r.width(), r.height());
    w->setWindowTitle(title);
    w->Navigate(url);
    w->show();
    return w;
}

CHtmlPreview* HtmlPreviewWindow()
{
    return g_pHtmlPreview;
}

void ClearHtmlPreviewWindow()
{
    g_pHtmlPreview = nullptr;
}

} // namespace kv
