// A top-level window that shows an HTML page (a local file or an address),
// sized for the page's content. At most one exists; ShowHtmlPreview makes it
// or reuses it. GUI thread only.
#pragma once

#include "platform/geom.h"

#include <QWidget>

class QTextBrowser;

namespace kv {

// The window's frame size around the content: the content plus five
// scroll-arrow widths and the borders (and the caption for the height),
// each limited to the screen, centred on it (never at a negative position).
struct PreviewFrameMetrics {
    int scrollArrow = 16;
    int border = 4;
    int caption = 24;
};
Rect HtmlPreviewGeometry(int contentWidth, int contentHeight, int screenWidth, int screenHeight,
    const PreviewFrameMetrics& metrics = {});

class CHtmlPreview : public QWidget {
    Q_OBJECT
public:
    explicit CHtmlPreview(QWidget* owner = nullptr);
    ~CHtmlPreview() override;

    // A file path or a URL ("file:", "http:"...).
    void Navigate(const QString& urlOrPath);
    QTextBrowser* view() const { return m_view; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QTextBrowser* m_view = nullptr;
};

// Shows the page in the preview window, made when there is none (owned by
// owner), brought back from minimised, sized for the content (left, top,
// right, bottom in pixels) and centred.
CHtmlPreview* ShowHtmlPreview(QWidget* owner, const QString& title, const QString& url, const Rect& content);
// The window while it exists, else null.
CHtmlPreview* HtmlPreviewWindow();
// Forgets the window (the frame calls it when it closes); the window itself
// is left alone.
void ClearHtmlPreviewWindow();

} // namespace kv
