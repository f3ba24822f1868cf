/*
 * Holds a Flash player widget on a canvas inside a scroll area. The constructor builds both at 1 ×
 * 1 pixel, and LoadMovie gives them their real size before it hands the path to the player.
 */
#include "shell/widgets/swf_preview/preview_flash_wnd.h"

#include "platform/app_services.h"
#include "player/widgets/flash_player_widget.h"

#include <QPalette>

namespace kv {

namespace {

constexpr int kPreviewMargin = 16;
constexpr int kExtra = 64;

} // namespace

CPreViewFlashWnd::CPreViewFlashWnd(QWidget* parent)
    : QScrollArea(parent)
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("previewPlayer"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    QPalette workspace = palette();
    workspace.setColor(QPalette::Window, workspace.color(QPalette::Mid));
    setPalette(workspace);
    setBackgroundRole(QPalette::Window);
    m_canvas->setAutoFillBackground(true);
    m_canvas->setPalette(workspace);
    m_canvas->resize(1, 1);
    m_player = new FlashPlayerWidget(
        QString::fromStdString((appServices().GetProgramFolder() / "ruffle").string()), m_canvas);
    m_player->setObjectName(QStringLiteral("flashPlayer"));
    m_player->setGeometry(kPreviewMargin, kPreviewMargin, 1, 1);
    // The scroll area takes ownership of the canvas and, through it, of the player.
    setWidget(m_canvas);
}

bool CPreViewFlashWnd::LoadMovie(const std::filesystem::path& path, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A 550 × 400 movie gets a 614 × 464 canvas: 16 pixels stay free left and above, 48 right and
    // below.
    m_canvas->resize(width + kExtra, height + kExtra);
    m_player->setGeometry(kPreviewMargin, kPreviewMargin, width, height);
    return m_player->LoadMoviePath(path);
}

} // namespace kv
