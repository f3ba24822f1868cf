// kvplayer: the projector stub. It plays the movie that a projector carries
// at the end of its own file (player/projector_block.h), or the default
// empty movie when it carries none, in a window of its own titled with the
// projector's caption, honouring the projector's flags: full screen, menu
// bar, start playing, loop, and the movie at its own size.
#include "platform/app_services.h"
#include "player/frame_control.h"
#include "player/projector_block.h"
#include "player/widgets/flash_player_widget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

namespace {

QString playerFolder()
{
#if KV_EMBEDDED_PLAYER
    return QStringLiteral(":/kvplayer/ruffle");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/ruffle");
#endif
}

} // namespace

int main(int argc, char** argv)
{
    kv::ProjectorMovie movie = kv::ReadProjectorMovie("/proc/self/exe");
    kv::PrepareFlashPlayer();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kvplayer"));

    QMainWindow window;
    window.setWindowTitle(
        movie.caption.empty() ? QStringLiteral("kvplayer") : QString::fromStdString(movie.caption));
    auto* player = new kv::FlashPlayerWidget(playerFolder(), &window);
    player->SetActualSize(movie.flags & kv::kProjectorActualSize);
    player->SetLoop(movie.flags & kv::kProjectorLoop);
    window.setCentralWidget(player);

    auto* fullScreen = new QAction(kv::TranslatedQ("&Full screen"), &window);
    fullScreen->setCheckable(true);
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    QObject::connect(fullScreen, &QAction::toggled, &window,
        [&window](bool on) { on ? window.showFullScreen() : window.showNormal(); });
    auto* leave = new QAction(&window);
    leave->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(leave, &QAction::triggered, fullScreen, [fullScreen] { fullScreen->setChecked(false); });
    window.addAction(leave);
    window.addAction(fullScreen);

    if (movie.flags & kv::kProjectorShowMenu) {
        QMenu* menu = window.menuBar()->addMenu(kv::TranslatedQ("&Movie"));
        menu->addAction(kv::TranslatedQ("&Play"), player, [player] { player->Play(); });
        menu->addAction(kv::TranslatedQ("Pau&se"), player, [player] { player->Stop(); });
        menu->addAction(kv::TranslatedQ("&Rewind"), player, [player] { player->Rewind(); });
        menu->addSeparator();
        menu->addAction(fullScreen);
        menu->addSeparator();
        menu->addAction(kv::TranslatedQ("E&xit"), QKeySequence::Quit, &window, &QWidget::close);
    }

    QSize size(550, 400);
    if (std::optional<kv::MovieHeader> header = kv::ReadMovieHeader(movie.swf); header && header->width > 0)
        size = QSize(header->width, header->height);
    const QRect screen = window.screen()->availableGeometry();
    player->setMinimumSize(1, 1);
    window.resize(size.boundedTo(screen.size()));
    window.show();
    // The menu bar takes its share of the window's height once shown.
    if (window.menuBar()->isVisible())
        window.resize(
            window.width(), std::min(window.height() + window.menuBar()->height(), screen.height()));
    if (movie.flags & kv::kProjectorFullScreen)
        fullScreen->setChecked(true);

    player->LoadMovie(std::move(movie.swf), movie.flags & kv::kProjectorPlay);
    return app.exec();
}
