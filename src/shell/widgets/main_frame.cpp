#include "shell/widgets/main_frame.h"

#include <QMessageBox>

#include "platform/app_services.h"

namespace kv {

CMainFrame::CMainFrame()
{
    setWindowTitle(QStringLiteral("Kelvaro"));
    m_windowId = RegisterWindow([this](const Message& message) { OnMessage(message); });
}

CMainFrame::~CMainFrame()
{
    UnregisterWindow(m_windowId);
}

int CMainFrame::ShowMainMessageBox(const std::string& text, unsigned style)
{
    std::string translated = text;
    appServices().TranslateString(translated);
    if (style == MB_YESNO) {
        auto answer = QMessageBox::question(this, QStringLiteral("Kelvaro"), QString::fromStdString(translated));
        return answer == QMessageBox::Yes ? IDYES : IDNO;
    }
    QMessageBox::warning(this, QStringLiteral("Kelvaro"), QString::fromStdString(translated));
    return IDOK;
}

void CMainFrame::OnMessage(const Message&)
{
}

} // namespace kv
