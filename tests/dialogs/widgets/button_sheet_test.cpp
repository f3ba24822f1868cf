// The button wizard: each page opens with the working copy's values and
// fits its window; Back and Next follow the kind; the special and custom
// pages give the copy their pictures; the image dialog picks a picture.
#include "dialogs/widgets/button/button_sheet.h"

#include "../button/style_pictures.h"
#include "dialog_shots.h"
#include "dialogs/button/custom_face_sets.h"
#include "dialogs/widgets/button/button_pages.h"
#include "dialogs/widgets/image_sound/image_dialog.h"
#include "objects/s_button.h"
#include "objects/s_image_item.h"
#include "objects/shap_list.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>

namespace kv {
namespace {

using kvtest::control;

// Every visible control of the page lies inside the wizard's window.
void ExpectFits(QWizard& wizard, const char* shot)
{
    // Pending layout and show events have to be handled first, or the positions measured below
    // might not be the final ones.
    QApplication::processEvents();
    QWidget* page = wizard.currentPage();
    // A failed assertion leaves only this helper; the test that called it goes on.
    ASSERT_NE(page, nullptr);
    const QRect window = wizard.rect();
    for (QWidget* child : page->findChildren<QWidget*>())
        if (child->isVisible()) {
            // A child's position is relative to its own parent, which may be nested inside the
            // page, so it is translated into the wizard's coordinates before comparing.
            const QRect r(child->mapTo(&wizard, QPoint(0, 0)), child->size());
            EXPECT_TRUE(window.contains(r)) << shot << ": " << child->metaObject()->className() << " "
                                            << child->objectName().toStdString();
        }
    const auto dir = std::filesystem::path(KV_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    // The picture is kept for looking at; nothing compares it.
    wizard.grab().save(QString::fromStdString((dir / shot).string()));
}

// Gives each test its own temporary folders, with two ready button styles in the program folder
// and an empty folder for custom images.
class ButtonSheet : public ::testing::Test {
protected:
    ButtonSheet()
    {
        // Qt needs its application object before the first widget is made.
        kvtest::widgetTestApp();
        places.styleImages = dir / "program";
        places.customImages = dir / "data" / "images";
        // Only the path is set here. The file itself does not exist until a test writes it.
        places.customSets = dir / "data" / "cumbut.dat";
        std::filesystem::create_directories(places.styleImages);
        std::filesystem::create_directories(places.customImages);
        // Two styles with four pictures each, under the names ButtonStyleFileName gives, such as
        // button0_0.tga. The styles differ in colour, and picture 1 of each differs from its other
        // three.
        for (int n : { 0, 1 })
            for (int k = 0; k < 4; ++k)
                kvtest::WriteStyleTga(places.styleImages / ButtonStyleFileName(n, k), n ? 0x20 : 0xE0,
                    k == 1 ? 0xC0 : 0x60, n ? 0xE0 : 0x20);
    }

    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    ButtonSheetPlaces places;
    ShapList container;
};

TEST_F(ButtonSheet, SimplePageOpensWithTheButtonsValues)
{
    SButton copy(0, 1000);
    copy.faceKind = BUTTON_ROUNDED;
    copy.lineWidth = 3;
    copy.offsetX = 2;
    copy.fillColor = 0x3070D0FF;
    copy.font = LogFont::pointFont(100, "DejaVu Sans");
    CButtonSheet sheet(copy, &container, nullptr, places);
    sheet.show();
    // A rounded button belongs to the simple kind, so the first page opens with that choice
    // already made.
    EXPECT_TRUE(control<QRadioButton>(sheet, "kind0").isChecked());
    ExpectFits(sheet, "button_wizard_kind.png");
    sheet.next();
    ASSERT_EQ(sheet.currentId(), CButtonSheet::kSimplePage);
    EXPECT_EQ(sheet.windowTitle(), "Simple Button");
    auto& page = *sheet.currentPage();
    EXPECT_EQ(control<QLineEdit>(page, "caption").text(), "Play"); // an empty caption
    EXPECT_TRUE(control<QRadioButton>(page, "rounded").isChecked());
    ExpectFits(sheet, "button_wizard_simple.png");

    // The Test Button follows the pointer and the button.
    auto& test = control<TestButtonFrame>(page, "testButton");
    // The middle of the frame is used, so the events land on the button whatever size the layout
    // gave it.
    const QPointF inside(test.width() / 2.0, test.height() / 2.0);
    QMouseEvent move(
        QEvent::MouseMove, inside, test.mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the state can be read on the next line: 1 with the pointer
    // over the button, 2 while it is pressed.
    QApplication::sendEvent(&test, &move);
    EXPECT_EQ(test.state(), 1);
    QMouseEvent press(QEvent::MouseButtonPress, inside, test.mapToGlobal(inside), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&test, &press);
    EXPECT_EQ(test.state(), 2);

    control<QRadioButton>(page, "square").click();
    control<QLineEdit>(page, "caption").setText("Go");
    // After Next the working copy must hold the page's shape and caption.
    sheet.next();
    EXPECT_EQ(sheet.currentId(), CButtonSheet::kEventPage);
    EXPECT_EQ(copy.faceKind, BUTTON_SQUARE);
    EXPECT_EQ(copy.caption, "Go");
    EXPECT_EQ(sheet.pageList().pages(),
        (std::vector<ButtonPage> { ButtonPage::Kind, ButtonPage::Simple, ButtonPage::Event }));
    // Back twice leads from the event page over the simple page to the kind page. The page list
    // has to shrink along the way, because another kind may be chosen there and lead to other
    // pages.
    sheet.back();
    sheet.back();
    EXPECT_EQ(sheet.currentId(), CButtonSheet::kKindPage);
    EXPECT_FALSE(sheet.pageList().Has(ButtonPage::Event));
}

TEST_F(ButtonSheet, SpecialPageListsTheStylesAndGivesTheFirst)
{
    SButton copy(0, 1000);
    copy.faceKind = BUTTON_INVISIBLE;
    copy.caption = "Next";
    CButtonSheet sheet(copy, &container, nullptr, places);
    sheet.show();
    // The copy starts as another kind, so the style kind found after Next comes from this choice.
    control<QRadioButton>(sheet, "kind1").click();
    sheet.next();
    ASSERT_EQ(sheet.currentId(), CButtonSheet::kStylePage);
    EXPECT_EQ(copy.faceKind, BUTTON_STYLE);
    auto& styles = control<QComboBox>(*sheet.currentPage(), "styles");
    // One entry for each of the two styles the fixture wrote.
    EXPECT_EQ(styles.count(), 2);
    EXPECT_EQ(styles.currentIndex(), 0);
    // The first style is applied without a click. Style pictures are kept by bare file name,
    // whereas the custom page stores the full path.
    EXPECT_EQ(copy.faceNames[0], "button0_0.tga");
    ASSERT_NE(copy.faceItems[1], nullptr);
    ExpectFits(sheet, "button_wizard_special.png");
    // The copy holds picture items by now; they are released while the fixture's container still
    // exists.
    copy.ReleaseResources();
}

TEST_F(ButtonSheet, CustomPageKeepsItsSetList)
{
    for (const char* name : { "u.tga", "o.tga", "d.tga" })
        kvtest::WriteStyleTga(places.customImages / name);
    // Pictures and set file have to be there before the wizard opens, as the page fills its list
    // from them.
    ASSERT_TRUE(WriteCustomFaceSets(places.customSets, { { "u.tga", "o.tga", "d.tga" } }));
    SButton copy(0, 1000);
    copy.faceKind = BUTTON_CUSTOM;
    CButtonSheet sheet(copy, &container, nullptr, places);
    sheet.show();
    EXPECT_TRUE(control<QRadioButton>(sheet, "kind2").isChecked());
    sheet.next();
    ASSERT_EQ(sheet.currentId(), CButtonSheet::kCustomPage);
    auto& sets = control<QComboBox>(*sheet.currentPage(), "sets");
    ASSERT_EQ(sets.count(), 1);
    sets.setCurrentIndex(0);
    // Qt emits activated only when a user makes the choice, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit sets.activated(0);
    // Position 1 is the second picture of the set.
    EXPECT_EQ(copy.faceNames[1], (places.customImages / "o.tga").string());
    EXPECT_NE(copy.faceItems[2], nullptr);
    ExpectFits(sheet, "button_wizard_custom.png");
    sheet.back();
    // The set file is read again after leaving the page, to show that the one set is still in it.
    EXPECT_EQ(ReadCustomFaceSets(places.customSets).size(), 1u);
    copy.ReleaseResources();
}

TEST_F(ButtonSheet, ImageDialogSelectsTheCurrentPictureWithoutCase)
{
    for (const char* name : { "a.tga", "B.tga" }) {
        kvtest::WriteStyleTga(dir / name);
        ASSERT_NE(container.GetImageItem((dir / name).string(), true), nullptr);
    }
    ImageDialogValues values;
    // Differs from the loaded "B.tga" only in case, and must still select the second picture, row
    // 1.
    values.fileName = (dir / "b.TGA").string();
    CImageDlg dialog(values, &container);
    dialog.show();
    QApplication::processEvents();
    auto& list = control<QListWidget>(dialog, "images");
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(dialog.preview(), container.images[1].get());
    // Only direct children are checked, since their geometry is already in the dialog's
    // coordinates; deeper ones would need translating.
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (child->isVisible() && child->parentWidget() == &dialog) {
            EXPECT_TRUE(dialog.rect().contains(child->geometry()));
        }
    const auto shots = std::filesystem::path(KV_BINARY_DIR) / "shots";
    std::filesystem::create_directories(shots);
    dialog.grab().save(QString::fromStdString((shots / "image_dialog.png").string()));
    dialog.accept();
    // The chosen item is the container's own object, not a copy, so it is valid only as long as
    // the container keeps it.
    EXPECT_EQ(dialog.values().item, container.images[1].get());

    // Without a project OK does nothing.
    CImageDlg lonely(values, nullptr);
    lonely.show();
    // There is no container to take a picture from, so accept must leave the dialog open.
    lonely.accept();
    EXPECT_TRUE(lonely.isVisible());
}

} // namespace
} // namespace kv
