// The rulers paint without a complaint from the painter: every painter
// state they save they restore, and nothing more.
#include "views/widgets/rulers.h"

#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QtGlobal>

#include <string>
#include <vector>

namespace {

// Paints both rulers at several zooms while a Qt message handler collects each message that
// mentions QPainter, then expects the collection to be empty. The handler is a plain function that
// can carry no state, so handler and test share the list through this function's static. The test
// empties it before painting.
std::vector<std::string>& painterWarnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

void noteWarning(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QStringLiteral("QPainter")))
        painterWarnings().push_back(text.toStdString());
}

TEST(Rulers, PaintWithBalancedPainterStates)
{
    kvtest::widgetTestApp();
    // Replaces the handler for the whole process, so the old one is kept and put back before the
    // result is checked.
    const QtMessageHandler previous = qInstallMessageHandler(noteWarning);
    painterWarnings().clear();
    for (const bool horizontal : { true, false })
        for (const int zoom : { 50, 100, 400 }) {
            kv::CRuber ruler(horizontal, nullptr);
            ruler.resize(
                horizontal ? QSize(600, kv::CRuber::kThickness) : QSize(kv::CRuber::kThickness, 600));
            ruler.SetZoom(zoom);
            ruler.SetMarker(-20, 90);
            const QPixmap picture = ruler.grab();
            EXPECT_FALSE(picture.isNull());
        }
    qInstallMessageHandler(previous);
    // The streamed text is evaluated only on failure, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(painterWarnings().empty())
        << painterWarnings().size() << " warnings, the first: " << painterWarnings().front();
}

} // namespace
