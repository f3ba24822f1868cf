/*
 * Runs the button dialog's model on a real SButton, without widgets. The model works directly on
 * the button it was opened with, so its effects are checked in the button's own fields and event
 * list. Event calls act on the current selection, which opening, adding and deleting also move; a
 * test therefore selects first and then updates or deletes. Style, shape and colour calls change
 * the button at once, while Ok takes the final style, shape and typed texts together.
 */
#include "dialogs/spare/button_dlg_model.h"

#include "objects/s_button.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A new fixture object is made for each test, so events and colours set in one test do not reach
// the next.
class ButtonDlgModelTest : public ::testing::Test {
protected:
    // Call this before the model is built, since opening is what selects the first event. Only the
    // kind is set; the other members keep the values a new SEvent has.
    void AddEvents(std::initializer_list<uint8_t> kinds)
    {
        for (uint8_t kind : kinds) {
            auto event = std::make_unique<SEvent>();
            event->kind = kind;
            // The button's list owns the event from here on, and the local pointer is empty.
            button.actions.events.push_back(std::move(event));
        }
    }
    // Declared before the button, so the profile is in place when the button is made and still
    // there when it is destroyed.
    kvtest::ScopedProfile profile;
    SButton button { 0, 1000 };
};

TEST_F(ButtonDlgModelTest, OpeningNamesTheEventsSelectsTheFirstAndGivesAnEmptyTextButtonItsCaption)
{
    button.faceKind = BUTTON_SQUARE;
    button.caption.clear();
    AddEvents({ EVENT_STOP, EVENT_GOTOFRAME });
    ButtonDlgModel model(button);
    // The caption is written into the button as soon as the model is built, without any Ok. An
    // image button, further down, keeps its empty caption.
    EXPECT_EQ(button.caption, "Play");
    EXPECT_EQ(model.EventTexts(), (std::vector<std::string> { "Stop", "Goto Frame" }));
    EXPECT_EQ(model.selectedEvent(), 0);
    EXPECT_FALSE(model.SelectedDetails().editable);

    SButton image(0, 1000);
    image.faceKind = BUTTON_CUSTOM;
    image.caption.clear();
    ButtonDlgModel imageModel(image);
    EXPECT_EQ(image.caption, "");
    // Without events the selection is -1, and asking for the details is still allowed: it gives an
    // empty name.
    EXPECT_EQ(imageModel.selectedEvent(), -1);
    EXPECT_EQ(imageModel.SelectedDetails().name, "");
}

TEST_F(ButtonDlgModelTest, AddedEventsAreAppendedSelectedAndShowTheirParameter)
{
    AddEvents({ EVENT_PLAY });
    ButtonDlgModel model(button);
    // The new event goes behind Play, at position 1, and becomes the selection. It starts with the
    // default address, while a Goto Frame starts with frame 0.
    model.AddEvent(EVENT_GETURL);
    EXPECT_EQ(model.selectedEvent(), 1);
    EXPECT_EQ(model.SelectedDetails().parameter, kDefaultUrl);
    EXPECT_TRUE(model.SelectedDetails().editable);
    model.AddEvent(EVENT_GOTOFRAME);
    EXPECT_EQ(model.SelectedDetails().name, "Goto Frame");
    EXPECT_EQ(model.SelectedDetails().parameter, "0");
    // Neither of these two kinds is added: the list stays at three entries and the selection stays
    // on the Goto Frame at position 2.
    model.AddEvent(EVENT_IF);
    model.AddEvent(EVENT_SET);
    EXPECT_EQ(model.EventTexts(), (std::vector<std::string> { "Play", "Get URL", "Goto Frame" }));
    EXPECT_EQ(model.selectedEvent(), 2);
}

TEST_F(ButtonDlgModelTest, UpdateStoresTheUrlOrAFrameInRange)
{
    AddEvents({ EVENT_GETURL, EVENT_GOTOFRAME, EVENT_PLAY });
    ButtonDlgModel model(button);
    // No selection is needed first, as opening has already chosen event 0.
    EXPECT_TRUE(model.UpdateSelected("http://kelvaro.example/help"));
    EXPECT_EQ(button.actions.events[0]->text1, "http://kelvaro.example/help");

    model.SelectEvent(1);
    // The rows run in order on one event, so a refused number shows as the frame of the row
    // before: "100000" and "-1" both leave 99998. Text is read up to the first character that is
    // no digit, which makes "12 frames" 12 and "none" 0.
    const struct {
        const char* text;
        int32_t frame; // what the event holds afterwards
    } cases[] = { { "250", 250 }, { "99998", 99998 }, { "100000", 99998 }, { "-1", 99998 },
        { "12 frames", 12 }, { "none", 0 } };
    for (const auto& c : cases) {
        model.UpdateSelected(c.text);
        EXPECT_EQ(button.actions.events[1]->value, c.frame) << c.text;
    }
    model.SelectEvent(2);
    // A Play event has no parameter, so there is nothing to store and the update reports false.
    EXPECT_FALSE(model.UpdateSelected("7"));
}

TEST_F(ButtonDlgModelTest, DeletingSelectsTheEntryBeforeOrTheNewFirst)
{
    AddEvents({ EVENT_PLAY, EVENT_STOP, EVENT_GETURL });
    ButtonDlgModel model(button);
    model.SelectEvent(2);
    // Removing position 2 of three selects the entry before it, position 1.
    model.DeleteEvent();
    EXPECT_EQ(model.selectedEvent(), 1);
    model.SelectEvent(0);
    // Nothing comes before position 0, so the selection stays at 0 and now means the entry that
    // moved up, Stop.
    model.DeleteEvent();
    EXPECT_EQ(model.selectedEvent(), 0);
    EXPECT_EQ(model.EventTexts(), std::vector<std::string> { "Stop" });
    model.DeleteEvent();
    EXPECT_EQ(model.selectedEvent(), -1);
    model.DeleteEvent(); // nothing left: nothing happens
    EXPECT_TRUE(button.actions.events.empty());
}

TEST_F(ButtonDlgModelTest, TheImageStyleKeepsKindTenUntilAShapeOrOkSetsIt)
{
    button.faceKind = BUTTON_ROUNDED;
    ButtonDlgModel model(button);
    EXPECT_EQ(ButtonDlgModel::StyleOfKind(BUTTON_ROUNDED), ButtonDlgModel::kTextStyle);
    EXPECT_EQ(ButtonDlgModel::StyleOfKind(BUTTON_INVISIBLE), ButtonDlgModel::kImageStyle);
    // Going to the image style sets the custom kind at once, but returning to the text style does
    // not bring the rounded kind back. Only a shape, or Ok with the text style, gives the button a
    // text kind again.
    model.ChooseStyle(ButtonDlgModel::kImageStyle);
    model.ChooseStyle(ButtonDlgModel::kTextStyle);
    EXPECT_EQ(button.faceKind, BUTTON_CUSTOM);
    model.ChooseShape(0);
    EXPECT_EQ(button.faceKind, BUTTON_SQUARE);

    // OK without a style changes nothing; with the text style it takes the
    // shape and reads the edits once more.
    button.faceKind = BUTTON_CUSTOM;
    EXPECT_FALSE(model.Ok(std::nullopt, 1, { "Go", "4", "2", "x" }));
    EXPECT_EQ(button.faceKind, BUTTON_CUSTOM);
    // Shape 1 is the rounded one. The texts are caption, border width and the two offsets; "x" is
    // no number and gives an offset of 0.
    EXPECT_TRUE(model.Ok(ButtonDlgModel::kTextStyle, 1, { "Go", "4", "2", "x" }));
    EXPECT_EQ(button.faceKind, BUTTON_ROUNDED);
    EXPECT_EQ(button.caption, "Go");
    EXPECT_EQ(button.lineWidth, 4);
    EXPECT_EQ(button.offsetX, 2);
    EXPECT_EQ(button.offsetY, 0);
    // A typed border width is held as one read from a file.
    EXPECT_TRUE(model.Ok(ButtonDlgModel::kTextStyle, 1, { "Go", "99999999", "2", "x" }));
    EXPECT_EQ(button.lineWidth, Shap::kMaxLineWidth);
    // With the image style only the kind is set and the typed texts are not read, so the caption
    // "Go" from the call before remains.
    EXPECT_TRUE(model.Ok(ButtonDlgModel::kImageStyle, 0, { "Ignored", "9", "9", "9" }));
    EXPECT_EQ(button.faceKind, BUTTON_CUSTOM);
    EXPECT_EQ(button.caption, "Go");
}

TEST_F(ButtonDlgModelTest, EachColourButtonEditsItsStateColourInTheButtonsForm)
{
    ButtonDlgModel model(button);
    // Pairs each colour button with the member it must edit, by pointer to member, so that one
    // loop can check them all.
    const struct {
        ButtonDlgModel::ColourSlot slot;
        uint32_t SButton::*field;
    } slots[] = {
        { ButtonDlgModel::kLabelUp, &SButton::textColor },
        { ButtonDlgModel::kLabelOver, &SButton::overTextColor },
        { ButtonDlgModel::kLabelDown, &SButton::downTextColor },
        { ButtonDlgModel::kFillUp, &SButton::fillColor },
        { ButtonDlgModel::kFillOver, &SButton::overFaceColor },
        { ButtonDlgModel::kFillDown, &SButton::downFaceColor },
        { ButtonDlgModel::kBorderUp, &SButton::lineColor },
        { ButtonDlgModel::kBorderOver, &SButton::overLineColor },
        { ButtonDlgModel::kBorderDown, &SButton::downLineColor },
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
        // The button keeps its alpha in the lowest byte: 0x11223344 is shown as colour 0x112233
        // with alpha 0x44.
        button.*slots[i].field = 0x11223344;
        uint32_t rgb = 0;
        int alpha = 0;
        model.ColourOf(slots[i].slot, rgb, alpha);
        EXPECT_EQ(rgb, 0x112233u);
        EXPECT_EQ(alpha, 0x44);
        // Adding the position gives every slot a colour of its own, and the alpha of 300 is held
        // to 255. For position 2 the member becomes 0xA0B0C2FF. A slot tied to the wrong member
        // would leave 0x11223344 in the one checked here.
        model.ColourChosen(slots[i].slot, 0x00A0B0C0 + uint32_t(i), 300);
        EXPECT_EQ(button.*slots[i].field, ((0x00A0B0C0u + uint32_t(i)) << 8) | 0xFF) << i;
    }
}

} // namespace
} // namespace kv
