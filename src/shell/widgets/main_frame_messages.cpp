// The window messages that reach the main frame.
#include "shell/widgets/main_frame.h"

#include "core/util/msglog.h"
#include "shell/shell_messages.h"

namespace kv {

void CMainFrame::OnMessage(const Message& message)
{
    switch (message.message) {
    case WM_KV_OPENFILE:
        OnOpenFileMessage();
        break;
    case WM_KV_BEGINSLIDESHOW:
        OnBeginSlideShow();
        break;
    case WM_KV_ENDSLIDESHOW:
        OnEndSlideShow();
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

} // namespace kv
