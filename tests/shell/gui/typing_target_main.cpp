// A plain window for GUI tests to type into: a text field in a large black
// font on white, titled "Typing target", at the position and size given as
// x y width height. For 400 ms after each key a small square in its lower
// right corner flickers, so that a recording of the window sees a change in
// every frame while the typing goes on and a little after; then the window
// stands still again. With a fifth argument "--child" it also holds a grey
// 120 x 60 child window of its own (a native one, as a toolkit's control
// may be) at (20, 20).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class Square : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

class Flicker : public QObject {
public:
    Flicker(QPlainTextEdit* edit)
        : m_edit(edit)
        , m_square(new Square(edit))
    {
        m_square->resize(16, 16);
        paint(Qt::white);
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_sinceKey.elapsed() > 400) {
                m_timer.stop();
                paint(Qt::white);
                return;
            }
            m_dark = !m_dark;
            paint(m_dark ? Qt::black : Qt::gray);
        });
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            m_sinceKey.start();
            m_timer.start();
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            m_square->move(m_edit->width() - 24, m_edit->height() - 24);
        }
        return false;
    }

private:
    void paint(const QColor& colour)
    {
        m_square->colour = colour;
        m_square->update();
    }

    QPlainTextEdit* m_edit;
    Square* m_square;
    QTimer m_timer;
    QElapsedTimer m_sinceKey;
    bool m_dark = false;
};

} // namespace

int main(int argc, char** argv)
{
    // The child window alone is native: the text field's own parts stay
    // part of the window.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Typing target"));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(28);
    edit.setFont(font);
    edit.setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    Flicker flicker(&edit);
    const QStringList args = app.arguments();
    if (args.size() >= 5)
        edit.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    if (args.contains(QStringLiteral("--child"))) {
        auto* child = new Square(&edit);
        child->colour = Qt::gray;
        child->setAttribute(Qt::WA_NativeWindow);
        child->setGeometry(20, 20, 120, 60);
    }
    edit.show();
    return app.exec();
}
