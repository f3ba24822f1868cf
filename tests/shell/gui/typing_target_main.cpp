// A plain window for GUI tests to type into: a text field in a large black
// font on white, titled "Typing target", at the position and size given as
// x y width height.
#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPlainTextEdit edit;
    edit.setWindowTitle(QStringLiteral("Typing target"));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(28);
    edit.setFont(font);
    edit.setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
    const QStringList args = app.arguments();
    if (args.size() >= 5)
        edit.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    edit.show();
    return app.exec();
}
