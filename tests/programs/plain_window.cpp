// A plain Qt main window, started by GUI tests and the start-up benchmark:
// with no options an empty QMainWindow (the benchmark's baseline); with
// --menu, --toolbar and --statusbar it carries a menu bar (a File menu with
// Exit), a toolbar with the first pictures of the program folder's main
// toolbar strip, and a status bar, standing in for the real program while
// that is not built. --title sets the window title (default "Plain window").
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QStringList>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QMainWindow window;
    const int titleAt = args.indexOf(QStringLiteral("--title"));
    window.setWindowTitle(
        titleAt > 0 && titleAt + 1 < args.size() ? args[titleAt + 1] : QStringLiteral("Plain window"));
    if (args.contains(QStringLiteral("--menu"))) {
        QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("&New..."))->setEnabled(false);
        file->addAction(QStringLiteral("&Open..."))->setEnabled(false);
        file->addSeparator();
        QObject::connect(
            file->addAction(QStringLiteral("E&xit")), &QAction::triggered, &window, &QMainWindow::close);
        window.menuBar()
            ->addMenu(QStringLiteral("&Help"))
            ->addAction(QStringLiteral("&About..."))
            ->setEnabled(false);
    }
    if (args.contains(QStringLiteral("--toolbar"))) {
        QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
        const QPixmap strip(
            QCoreApplication::applicationDirPath() + QStringLiteral("/data/ui3/main_toolbar.png"));
        for (int i = 0; i < 6 && strip.width() >= (i + 1) * 22; ++i)
            bar->addAction(QIcon(strip.copy(i * 22, 0, 22, 22)), QString::number(i));
    }
    if (args.contains(QStringLiteral("--statusbar")))
        window.statusBar()->showMessage(QStringLiteral("Ready"));
    if (args.contains(QStringLiteral("--menu")) || args.contains(QStringLiteral("--toolbar")))
        window.setCentralWidget(new QMdiArea);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
