// The mouse sheet's spare layouts: the three-page sheet and the page never
// added to the "Mouse" sheet fit their windows with nothing overlapping.
#include "dialogs/widgets/mouse_sheet/mouse_page2.h"
#include "dialogs/widgets/mouse_sheet/mouse_sheet.h"

#include "dialog_shots.h"
#include "support/fake_app_services.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

namespace kv {
namespace {

class MouseSheetLayouts : public ::testing::Test {
protected:
    MouseSheetLayouts() { kvtest::widgetTestApp(); }
    kvtest::FakeAppServices app;
    // Declared after app so that it is destroyed first, while the services still exist.
    kvtest::ScopedAppServices scope { app };
};

TEST_F(MouseSheetLayouts, TheSheetShowsItsThreePagesInOrder)
{
    // The last argument is the index of the page to open on, here "Audio".
    CMouseSheet sheet("Mouse effects", nullptr, 1);
    sheet.show();
    QApplication::processEvents();
    QTabWidget* tabs = sheet.tabs();
    // An ASSERT, because the lines below index the tabs up to 2.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Pointers");
    EXPECT_EQ(tabs->tabText(1), "Audio");
    EXPECT_EQ(tabs->tabText(2), "Hotkey");
    EXPECT_EQ(tabs->currentIndex(), 1);
    // findChild() searches the whole page, so this pair shows that the play button belongs to the
    // second page alone.
    EXPECT_TRUE(tabs->widget(1)->findChild<QPushButton*>("play"));
    EXPECT_FALSE(tabs->widget(0)->findChild<QPushButton*>("play"));
    for (int page : { 0, 1 }) {
        // The layout checks skip hidden widgets, so a page has to be current to be measured, and
        // pending events are handled first to let its layout settle.
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        kvtest::ExpectNothingCutOff(sheet);
        kvtest::ExpectNoOverlap(sheet);
        kvtest::SaveShot(sheet, "mouse_sheet_page" + std::to_string(page));
    }
}

TEST_F(MouseSheetLayouts, TheSparePageFitsItsWindow)
{
    // Without a parent the page is a window of its own, and its children are measured against its
    // own rectangle.
    CMousePage2 page(nullptr);
    page.show();
    QApplication::processEvents();
    kvtest::ExpectNothingCutOff(page);
    kvtest::ExpectNoOverlap(page);
    kvtest::SaveShot(page, "mouse_page2");
}

} // namespace
} // namespace kv
