// A window that shows the known pictures of support/wayland/pattern_steps.h,
// started by the Wayland recording tests and the screen-cast benchmark. It
// shows step 0 full screen, then the step written last into the file named
// by --steps (read every 10 ms) as "<step> <drawing>"; a new drawing number
// paints the same step again. After painting it writes what it painted, in
// the same form, into the file named by --shown. With --animate it instead moves to
// the next step on every frame the compositor asks for (full motion). With
// --windowed it asks for no full screen: a tiling desktop gives it the
// screen as its only window, and floating windows stay above it. With
// --focus it writes "1" into the file named by --focus whenever it gets the
// keyboard focus and "0" whenever it loses it.
// --size WxH as well it asks for that size, and a step counts as shown once
// painted at it.
#include "support/wayland/pattern_steps.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

namespace {

class PatternWindow : public QRasterWindow {
public:
    PatternWindow(QString stepsFile, QString shownFile, bool animate, QSize size)
        : m_stepsFile(std::move(stepsFile))
        , m_shownFile(std::move(shownFile))
        , m_animate(animate)
        , m_size(size)
    {
        if (!m_animate && !m_stepsFile.isEmpty()) {
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &PatternWindow::readStep);
            poll->start(10);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_animate) {
            // Full motion: every pixel changes on every frame.
            const int shade = m_frame * 37 % 256;
            painter.fillRect(QRect(QPoint(), size()), QColor(shade, 255 - shade, (shade * 3) % 256));
            painter.fillRect(QRect((m_frame * 13) % width(), 0, 64, height()), Qt::white);
            ++m_frame;
            QTimer::singleShot(0, this, [this] { update(); });
            return;
        }
        kvtest::paintPatternStep(painter, m_step, QRect(QPoint(), size()));
        if (!m_shownFile.isEmpty() && screen() && size() == (m_size.isValid() ? m_size : screen()->size())) {
            QSaveFile shown(m_shownFile);
            if (shown.open(QIODevice::WriteOnly)) {
                shown.write(QByteArray::number(m_step) + ' ' + QByteArray::number(m_drawing));
                shown.commit();
            }
        }
    }

private:
    void readStep()
    {
        QFile file(m_stepsFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QList<QByteArray> words = file.readAll().simplified().split(' ');
        bool stepOk = false, drawingOk = words.size() == 2;
        const int step = words[0].toInt(&stepOk);
        const int drawing = drawingOk ? words[1].toInt(&drawingOk) : 0;
        if (stepOk && drawingOk && (step != m_step || drawing != m_drawing)) {
            m_step = step;
            m_drawing = drawing;
            update();
        }
    }

    QString m_stepsFile, m_shownFile;
    bool m_animate;
    QSize m_size; // asked for; invalid: the screen's
    int m_step = 0;
    int m_drawing = 0;
    int m_frame = 0;
};

QString option(const QStringList& args, const char* name)
{
    const int at = args.indexOf(QLatin1String(name));
    return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList size = option(args, "--size").split(QLatin1Char('x'));
    const QSize asked = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
    PatternWindow window(
        option(args, "--steps"), option(args, "--shown"), args.contains(QStringLiteral("--animate")), asked);
    window.setTitle(QStringLiteral("Pattern window"));
    if (const QString focusFile = option(args, "--focus"); !focusFile.isEmpty())
        QObject::connect(&app, &QGuiApplication::focusWindowChanged, &window, [&window, focusFile] {
            QSaveFile focus(focusFile);
            if (focus.open(QIODevice::WriteOnly)) {
                focus.write(window.isActive() ? "1" : "0");
                focus.commit();
            }
        });
    // Without a window manager (an X server alone) full screen is only a wish.
    window.setGeometry(window.screen()->geometry());
    if (asked.isValid())
        window.resize(asked);
    if (args.contains(QStringLiteral("--windowed")))
        window.show();
    else
        window.showFullScreen();
    return app.exec();
}
