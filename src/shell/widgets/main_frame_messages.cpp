// The window messages that reach the main frame.
#include "shell/widgets/main_frame.h"

#include "core/util/msglog.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/shell_messages.h"
#include "views/widgets/cam_view.h"

#include <QAction>

namespace kv {

void CMainFrame::OnMessage(const Message& message)
{
    switch (message.message) {
    case WM_KV_OPENFILE:
        OnOpenFileMessage(message.wparam);
        break;
    case WM_KV_BEGINSLIDESHOW:
        OnBeginSlideShow();
        break;
    case WM_KV_ENDSLIDESHOW:
        OnEndSlideShow();
        break;
    case WM_KV_PLAYSTATE:
        UpdatePlayButton();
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

void CMainFrame::UpdatePlayButton()
{
    QAction* play = m_commandUi ? m_commandUi->action(ID_PLAY) : nullptr;
    if (!play)
        return;
    // A playback that ends by itself puts the text back too, so the menu
    // never offers Pause for a project that stands.
    const CCamView* view = activeView();
    const bool playing = view && view->IsPlaying();
    const QIcon& icon = playing ? m_pauseIcon : m_playIcon;
    if (!icon.isNull())
        play->setIcon(icon);
    play->setText(playing ? m_pauseText : m_playText);
}

} // namespace kv
