// The button wizard's page order for each kind with Back and Next, and the
// small rules of its appearance pages.
#include "dialogs/button/button_wizard_model.h"

#include "objects/s_button.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using P = ButtonPage;

TEST(ButtonWizardModel, PageOrderForEachKindWithBackAndNext)
{
    struct Case {
        ButtonChoice choice;
        // kindBefore is what the variable holds when the page is left, kindAfter what KindNext
        // leaves in it. Simple keeps a 1 that is already there but turns the 12 of an invisible
        // button into 0.
        uint8_t kindBefore, kindAfter;
        std::vector<P> pages;
    };
    for (const Case& c : { Case { ButtonChoice::Simple, 1, 1, { P::Kind, P::Simple, P::Event } },
             Case { ButtonChoice::Simple, 12, 0, { P::Kind, P::Simple, P::Event } },
             Case { ButtonChoice::Special, 0, 11, { P::Kind, P::Style, P::Event } },
             Case { ButtonChoice::Custom, 0, 10, { P::Kind, P::Custom, P::Event } },
             Case { ButtonChoice::Invisible, 1, 12, { P::Kind, P::Event } } }) {
        SCOPED_TRACE(int(c.choice));
        ButtonPageList list;
        uint8_t kind = c.kindBefore;
        const P next = list.KindNext(c.choice, kind);
        EXPECT_EQ(kind, c.kindAfter);
        EXPECT_EQ(next, c.pages[1]);
        // Invisible leads straight from the kind page to the event page, so it has no appearance
        // page to go on from or back to.
        if (next != P::Event) {
            EXPECT_EQ(list.AppearanceNext(), P::Event);
        }
        EXPECT_EQ(list.pages(), c.pages);
        // The page before the last one is index 1 for the three-page kinds, their appearance page,
        // and index 0, the kind page, for Invisible.
        EXPECT_EQ(list.EventBack(), c.pages[c.pages.size() - 2]);
        if (next != P::Event) {
            // Back from the appearance page drops the event page again.
            EXPECT_EQ(list.AppearanceBack(), P::Kind);
            EXPECT_FALSE(list.Has(P::Event));
        }
    }
}

TEST(ButtonWizardModel, ChangingTheChoiceReplacesThePages)
{
    ButtonPageList list;
    uint8_t kind = 0;
    list.KindNext(ButtonChoice::Special, kind);
    list.AppearanceNext();
    list.EventBack();
    list.AppearanceBack();
    list.KindNext(ButtonChoice::Custom, kind);
    // Custom takes the place of Special instead of joining it, and the event page stays away until
    // AppearanceNext adds it again.
    EXPECT_EQ(list.pages(), (std::vector<P> { P::Kind, P::Custom }));
    list.KindNext(ButtonChoice::Invisible, kind);
    EXPECT_EQ(list.pages(), (std::vector<P> { P::Kind, P::Event }));
    list.KindNext(ButtonChoice::Simple, kind);
    EXPECT_EQ(list.pages(), (std::vector<P> { P::Kind, P::Simple }));
    // One variable runs through all the calls, so this also shows that Simple replaces the value
    // the invisible choice left.
    EXPECT_EQ(kind, 0);

    ButtonChoice choice {};
    EXPECT_TRUE(ChoiceOfKind(11, choice));
    EXPECT_EQ(choice, ButtonChoice::Special);
    EXPECT_FALSE(ChoiceOfKind(7, choice));
    EXPECT_EQ(ButtonPageButtons(P::Kind), WIZ_NEXT);
    EXPECT_EQ(ButtonPageButtons(P::Event), WIZ_BACK | WIZ_FINISH);
}

TEST(ButtonWizardModel, PageRules)
{
    // Reading stops at the first character that is no digit, so "-3px" gives -3. Text without
    // leading digits gives 0, and a number too large for int32_t is held at its maximum.
    for (auto [text, value] : std::initializer_list<std::pair<const char*, int32_t>> {
             { "12", 12 }, { "-3px", -3 }, { "abc", 0 }, { "", 0 }, { "99999999999", 2147483647 } })
        EXPECT_EQ(LeadingInteger(text), value) << text;
    EXPECT_EQ(ShadowColourFor(true), 0x000000C8u);
    EXPECT_EQ(ShadowColourFor(false), SButton::kNoColor);
    // The colour moves up one byte and the low byte becomes 0xFF.
    EXPECT_EQ(OpaqueStyleColour(0x123456), 0x123456FFu);

    const Rect frame { 100, 50, 300, 150 };
    EXPECT_EQ(TestButtonState(frame, { 120, 60 }, true), 2);
    EXPECT_EQ(TestButtonState(frame, { 120, 60 }, false), 1);
    // x = 20 lies left of the frame's edge at 100, so the state is 0 even though the last argument
    // is true.
    EXPECT_EQ(TestButtonState(frame, { 20, 60 }, true), 0);
    // Simple insets the frame by 10 on each side. Style keeps that width but is only 24 high,
    // centred on y = 100: 100 - 12 = 88 and 100 + 12 = 112.
    EXPECT_EQ(TestButtonSample(frame, P::Simple), (Rect { 110, 60, 290, 140 }));
    EXPECT_EQ(TestButtonSample(frame, P::Style), (Rect { 110, 88, 290, 112 }));
}

} // namespace
} // namespace kv
