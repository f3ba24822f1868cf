#include "shell/widgets/file_dialog_columns.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace kv {

namespace {

// The column of the modification times in Qt's file system model.
constexpr int kDateColumn = 3;

// Widens the dialog once, when its list first shows laid out, by what the
// list's columns lack of its width.
class WidenToColumns : public QObject {
public:
    WidenToColumns(QFileDialog& dialog, QTreeView& view)
        : QObject(&dialog)
        , m_dialog(dialog)
        , m_view(view)
    {
        view.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_view && event->type() == QEvent::Show) {
            m_view.removeEventFilter(this);
            const QHeaderView* header = m_view.header();
            int columns = 0;
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    columns += header->sectionSize(i);
            if (const int lacking = columns - m_view.viewport()->width(); lacking > 0)
                m_dialog.resize(m_dialog.width() + lacking, m_dialog.height());
            deleteLater();
        }
        return false;
    }

private:
    QFileDialog& m_dialog;
    QTreeView& m_view;
};

} // namespace

void FitFileDialogDateColumn(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    const QLocale locale = QLocale::system();
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        const QDateTime sample(QDate(QDate::currentDate().year(), month, 28), QTime(20, 58, 58));
        widest = std::max(widest, metrics.horizontalAdvance(locale.toString(sample, QLocale::ShortFormat)));
    }
    // The style's margin on either side of an item's text, and a little air.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int wanted = widest + 2 * margin + metrics.averageCharWidth();
    header->resizeSection(kDateColumn, std::max(header->sectionSize(kDateColumn), wanted));
    new WidenToColumns(dialog, *view);
}

} // namespace kv
