#include "shell/widgets/my_status_bar.h"

#include "shell/frame_rules.h"
#include "shell/widgets/mdi_tab_strip.h"
#include "shell/widgets/translate_widgets.h"

#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>

namespace kv {

CMyStatusBar::CMyStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusBar"));
    setMinimumHeight(kMinHeight);
    // The tab strip leaves room at the right end instead of a size grip.
    setSizeGripEnabled(false);
    // Both panes are placed by hand, outside the bar's own layout, so that the
    // bar never asks the frame for more width than it has.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messagePane"));
    m_message->setTextFormat(Qt::PlainText);
    // A passing message (a command's status tip under the pointer) shows in
    // the message pane, and the pane's own text comes back after it.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        m_message->setText(!message.isEmpty() ? message
                : m_hasText                   ? TranslateText(m_text.c_str())
                                              : QString());
    });
    PlaceTabPane();
}

void CMyStatusBar::paintEvent(QPaintEvent*)
{
    // The bar's background only: the message pane draws every text, also
    // the passing ones the bar would otherwise paint over it.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
}

void CMyStatusBar::SetPaneText(const char* text)
{
    if (!text)
        return;
    m_text = text;
    m_hasText = true;
    if (currentMessage().isEmpty())
        m_message->setText(TranslateText(text));
}

void CMyStatusBar::Retranslate()
{
    if (m_hasText && currentMessage().isEmpty())
        m_message->setText(TranslateText(m_text.c_str()));
}

void CMyStatusBar::SetTabStrip(MdiTabStrip* strip)
{
    m_strip = strip;
    if (m_strip) {
        m_strip->setParent(this);
        m_strip->show();
    }
    PlaceTabPane();
}

MdiTab* CMyStatusBar::AddTab(const QString& title, std::function<void()> activate)
{
    return m_strip ? m_strip->AddTab(title, std::move(activate)) : nullptr;
}

void CMyStatusBar::RemoveTab(MdiTab* tab)
{
    if (m_strip)
        m_strip->RemoveTab(tab);
}

void CMyStatusBar::SetActiveTab(MdiTab* tab)
{
    if (m_strip)
        m_strip->SetActiveTab(tab);
}

void CMyStatusBar::RenameTab(MdiTab* tab, const QString& title)
{
    if (m_strip)
        m_strip->RenameTab(tab, title);
}

QString CMyStatusBar::messageText() const
{
    return m_message->text();
}

int CMyStatusBar::TabPaneWidth() const
{
    return StatusTabWidth(width());
}

QRect CMyStatusBar::TabStripRect() const
{
    const int tabWidth = TabPaneWidth();
    return { width() - tabWidth, 2, std::max(0, tabWidth - 26), std::max(0, height() - 2) };
}

void CMyStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    PlaceTabPane();
}

void CMyStatusBar::PlaceTabPane()
{
    // The message pane gets what the tab pane leaves.
    m_message->setGeometry(4, 0, std::max(0, width() - TabPaneWidth() - 4), height());
    if (m_strip) {
        m_strip->setGeometry(TabStripRect());
        m_strip->raise();
    }
}

} // namespace kv
