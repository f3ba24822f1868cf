// The four shape dialogs as widgets: each opens with the object's values
// (corrected where out of range), shows every control whole, takes changes
// from its lists, colour buttons and radio buttons, and gives the values back
// on OK only. Screenshots go to build-test/test-output/dialogs/.
#include "dialogs/widgets/shapes/shape_dialog.h"

#include "../dialog_shots.h"
#include "dialogs/widgets/shapes/colour_button.h"
#include "dialogs/widgets/shapes/line_width_combo.h"
#include "support/fake_app_services.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>

namespace kv {
namespace {

using kvtest::control;

// Every control lies inside the dialog and is at least as large as it asks
// to be, so no text or picture is cut off. The screenshot is saved.
void ExpectWhole(QDialog& dialog, const std::string& name)
{
    dialog.show();
    QApplication::processEvents();
    const QRect inside = dialog.rect();
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->isWindow())
            continue;
        SCOPED_TRACE(child->metaObject()->className() + std::string(" ") + child->objectName().toStdString());
        const QRect r(child->mapTo(&dialog, QPoint(0, 0)), child->size());
        EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        if (qobject_cast<QPushButton*>(child) || qobject_cast<QLabel*>(child)
            || qobject_cast<QRadioButton*>(child)) {
            EXPECT_GE(child->width(), child->sizeHint().width());
            EXPECT_GE(child->height(), child->minimumSizeHint().height());
        }
    }
    const auto folder = std::filesystem::path(KV_BINARY_DIR) / "test-output" / "dialogs";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / (name + ".png")).string())));
}

class ShapeDialogTest : public ::testing::Test {
protected:
    void SetUp() override { kvtest::widgetTestApp(); }
};

TEST_F(ShapeDialogTest, RectangleOpensWithTheValuesAndGivesBackTheChanges)
{
    RectDialogValues values;
    values.cornerType = 7; // opens as rounded
    values.fillColour = 0x336699;
    values.fillAlpha = 128;
    values.lineColour = 0x102030;
    values.lineWidth = 9; // opens as 6
    ShapeDialog dialog(ShapeDialogModel::ForRect(values));
    EXPECT_EQ(dialog.windowTitle(), "Rectangle");
    EXPECT_EQ(control<LineWidthCombo>(dialog, "lineWidth").currentIndex(), 5);
    EXPECT_EQ(control<LineWidthCombo>(dialog, "lineWidth").count(), 6);
    EXPECT_EQ(control<ColourButton>(dialog, "fillColour").colour(), 0x336699u);
    EXPECT_EQ(control<ColourButton>(dialog, "lineColour").colour(), 0x102030u);
    EXPECT_EQ(control<ColourButton>(dialog, "fillColour").text(), "Fill color");
    EXPECT_EQ(control<ColourButton>(dialog, "lineColour").text(), "Border Color");
    EXPECT_FALSE(control<QRadioButton>(dialog, "type0").isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, "type1").isChecked());
    ExpectWhole(dialog, "rectangle");

    // The colour dialog opens with the colour and its alpha; confirmed
    // without touching the alpha, the alpha stays.
    uint32_t askedColour = 0;
    int askedAlpha = -1;
    bool askedWithAlpha = false;
    dialog.pickColour = [&](QWidget*, uint32_t& colour, int& alpha, bool withAlpha) {
        askedColour = colour;
        askedAlpha = alpha;
        askedWithAlpha = withAlpha;
        colour = 0x00FF00;
        return true;
    };
    control<ColourButton>(dialog, "fillColour").click();
    EXPECT_EQ(askedColour, 0x336699u);
    EXPECT_EQ(askedAlpha, 128);
    EXPECT_TRUE(askedWithAlpha);
    EXPECT_EQ(control<ColourButton>(dialog, "fillColour").colour(), 0x00FF00u);
    control<LineWidthCombo>(dialog, "lineWidth").setCurrentIndex(2);
    control<QRadioButton>(dialog, "type0").click();
    control<QPushButton>(dialog, "ok").click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    dialog.model().ToValues(values);
    EXPECT_EQ(values.fillColour, 0x00FF00u);
    EXPECT_EQ(values.fillAlpha, 128);
    EXPECT_EQ(values.lineWidth, 3);
    EXPECT_EQ(values.cornerType, 0);
}

// Every text passes through the translation table when the dialog opens.
TEST_F(ShapeDialogTest, LineAndEllipseShowTheirValuesInTranslatedTexts)
{
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    services.setTranslation("Line", "Linie");
    services.setTranslation("Border Color", "Randfarbe");
    services.setTranslation("Type", "Art");
    services.setTranslation("Line width", "Linienbreite");
    LineDialogValues line;
    line.lineType = 2;
    line.lineWidth = 0;
    ShapeDialog lineDialog(ShapeDialogModel::ForLine(line));
    EXPECT_EQ(lineDialog.windowTitle(), "Linie");
    EXPECT_EQ(control<ColourButton>(lineDialog, "lineColour").text(), "Randfarbe");
    EXPECT_EQ(lineDialog.findChildren<QGroupBox*>().at(0)->title(), "Art");
    EXPECT_EQ(lineDialog.findChildren<QLabel*>().at(0)->text(), "Linienbreite");
    EXPECT_TRUE(control<QRadioButton>(lineDialog, "type2").isChecked());
    EXPECT_EQ(control<LineWidthCombo>(lineDialog, "lineWidth").currentIndex(), 0);
    ExpectWhole(lineDialog, "line");

    EllipsDialogValues ellipse;
    ellipse.lineWidth = 4;
    ellipse.lineColour = 0x0000FF;
    ShapeDialog ellipseDialog(ShapeDialogModel::ForEllips(ellipse));
    EXPECT_EQ(ellipseDialog.windowTitle(), "Ellipse");
    EXPECT_EQ(ellipseDialog.findChildren<QRadioButton*>().size(), 0);
    EXPECT_EQ(control<LineWidthCombo>(ellipseDialog, "lineWidth").currentIndex(), 3);
    EXPECT_EQ(control<ColourButton>(ellipseDialog, "lineColour").colour(), 0x0000FFu);
    ExpectWhole(ellipseDialog, "ellipse");
}

// The loading bar's four colour buttons open the colour dialog without an
// alpha, preset opaque.
TEST_F(ShapeDialogTest, LoadingBarHasTwoGroupsAndOpaqueColours)
{
    LoadingBarDialogValues values;
    values.rectLineWidth = 2;
    values.barLineWidth = 0;
    values.barFillColour = 0xFF0000;
    ShapeDialog dialog(ShapeDialogModel::ForLoadingBar(values));
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    EXPECT_EQ(control<LineWidthCombo>(dialog, "lineWidth").currentIndex(), 1);
    EXPECT_EQ(control<LineWidthCombo>(dialog, "barLineWidth").currentIndex(), 0);
    EXPECT_EQ(control<ColourButton>(dialog, "barFillColour").colour(), 0xFF0000u);
    ExpectWhole(dialog, "loading_bar");

    int askedAlpha = -1;
    bool askedWithAlpha = true;
    dialog.pickColour = [&](QWidget*, uint32_t& colour, int& alpha, bool withAlpha) {
        askedAlpha = alpha;
        askedWithAlpha = withAlpha;
        colour = 0x00FFFF;
        alpha = 10;
        return true;
    };
    control<ColourButton>(dialog, "barLineColour").click();
    EXPECT_EQ(askedAlpha, 255);
    EXPECT_FALSE(askedWithAlpha);
    control<QPushButton>(dialog, "ok").click();
    dialog.model().ToValues(values);
    EXPECT_EQ(values.barLineColour, 0x00FFFFu);
    EXPECT_EQ(values.barLineWidth, 1);
}

// Run shows the dialog modally: Cancel leaves the values as they were, OK
// gives back the corrected ones.
TEST_F(ShapeDialogTest, RunWritesBackOnOkOnly)
{
    auto press = [](const char* button) {
        QTimer::singleShot(0, [button] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (auto* b = modal->findChild<QPushButton*>(button))
                    b->click();
        });
    };
    EllipsDialogValues values;
    values.lineWidth = 0;
    values.fillAlpha = 7;
    press("cancel");
    EXPECT_FALSE(RunEllipsDialog(nullptr, values));
    EXPECT_EQ(values.lineWidth, 0);
    press("ok");
    EXPECT_TRUE(RunEllipsDialog(nullptr, values));
    EXPECT_EQ(values.lineWidth, 1);
    EXPECT_EQ(values.fillAlpha, 7);
}

// A disabled colour button shows no swatch: its pixels where the swatch
// would be are the button's own.
TEST_F(ShapeDialogTest, DisabledColourButtonHasNoSwatch)
{
    ColourButton button("Fill color");
    button.setColour(0x0000FF); // red
    button.resize(button.sizeHint());
    const QImage enabled = button.grab().toImage();
    const QPoint inSwatch(6, button.height() / 2);
    EXPECT_EQ(QColor(enabled.pixel(inSwatch)), QColor(Qt::red));
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    EXPECT_NE(QColor(disabled.pixel(inSwatch)), QColor(Qt::red));
}

} // namespace
} // namespace kv
