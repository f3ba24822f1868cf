// The window messages that reach the main frame.
#include "shell/widgets/main_frame.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "shell/shell_messages.h"
#include "shell/widgets/my_status_bar.h"

#include <filesystem>
#include <system_error>

namespace kv {

void CMainFrame::OnMessage(const Message& message)
{
    switch (message.message) {
    case WM_KV_OPENFILE:
        OnOpenFile();
        break;
    case WM_KV_BEGINSLIDESHOW:
        msglog_add("main frame: slide-show recording requested; not available in this build\n");
        break;
    case WM_KV_ENDSLIDESHOW:
        msglog_add("main frame: end of slide-show recording requested; not available in this build\n");
        break;
    default:
        if (OnRecordingMessage(message))
            break;
        // Messages of the parts not built yet are dropped.
        break;
    }
}

void CMainFrame::PostPlayStateChanged() const
{
    PostMessage(m_windowId, WM_KV_PLAYSTATE, 0, 0);
}

void CMainFrame::OnOpenFile()
{
    // Another instance wrote the path into the profile just before posting.
    profile().sync();
    const std::string path = ReadSetting(setting::ddefilename);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        msglog_add("main frame: the project handed over does not exist: %s\n", path.c_str());
        appServices().ShowMainMessageBox("Open file error!", 0);
        return;
    }
    if (m_projectOpener) {
        m_projectOpener(path);
        return;
    }
    m_handedOverProject = path;
    m_statusBar->SetPaneText(path.c_str());
    OnPopup();
}

} // namespace kv
