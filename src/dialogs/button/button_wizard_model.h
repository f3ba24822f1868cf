// The button wizard without its windows: which pages it shows for each kind
// of button and in which order, what each page's Back and Next do, the
// titles and wizard buttons of the pages, and the small rules of the
// appearance pages (the shadow switch, numbers typed into edits, the Test
// Button's state and rectangle). The widgets in dialogs/widgets/button/ show
// and edit what these compute. GUI thread only.
#pragma once

#include "platform/geom.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SButton;

// The wizard's pages.
enum class ButtonPage { Kind, Simple, Style, Custom, Event };

// The choices of the kind page, in their order on it.
enum class ButtonChoice { Simple, Special, Custom, Invisible };

// The wizard's buttons on a page.
enum ButtonWizardButtons : int { WIZ_BACK = 1, WIZ_NEXT = 2, WIZ_FINISH = 4 };

// The wizard's page list: Kind alone at first; Next on the kind page
// arranges the rest by the choice, and the appearance pages add or drop the
// event page as the user moves on or back.
class ButtonPageList {
public:
    const std::vector<ButtonPage>& pages() const { return m_pages; }
    bool Has(ButtonPage page) const;

    // Next on the kind page: keeps the one appearance page of the choice (the
    // invisible button has none) and sets the kind: a simple button keeps
    // kind 0 or 1 (anything else becomes 0), the others become 11, 10 and
    // 12. Returns the page shown next.
    ButtonPage KindNext(ButtonChoice choice, uint8_t& kind);
    // Next on an appearance page: the event page is added when absent.
    ButtonPage AppearanceNext();
    // Back on an appearance page: the event page is dropped; the kind page
    // shows again.
    ButtonPage AppearanceBack();
    // Back on the event page: the page before it.
    ButtonPage EventBack() const;

private:
    void Remove(ButtonPage page);
    void Add(ButtonPage page);

    std::vector<ButtonPage> m_pages { ButtonPage::Kind };
};

// The kind page's choice for a button kind: 0 and 1 simple, 11 special, 10
// custom, 12 invisible; false for any other kind (no choice checked).
bool ChoiceOfKind(uint8_t kind, ButtonChoice& choice);

// The page's title (untranslated) and its wizard buttons.
const char* ButtonPageTitle(ButtonPage page);
int ButtonPageButtons(ButtonPage page);

// What an edit holding a number gives: its leading decimal integer (an
// optional sign, then digits), 0 for text that is no number; values beyond
// 32 bits are held at the limits.
int32_t LeadingInteger(std::string_view text);

// The shadow switch of the special page: on gives black at alpha 200, off
// the no-colour value.
uint32_t ShadowColourFor(bool on);

// A colour picked for a style caption or shadow is always opaque.
uint32_t OpaqueStyleColour(uint32_t rgb);

// The Test Button: its state from the pointer (2 while pressed inside, 1
// over it, 0 outside), and the sample rectangle in the frame: the frame
// shrunk by 10 on each side; for the special and custom pages 24 pixels
// high, centred.
int TestButtonState(const Rect& frame, Point pointer, bool pressed);
Rect TestButtonSample(const Rect& frame, ButtonPage page);

// The text a caption gets when it is empty on entering the simple or
// special page.
inline constexpr const char* kDefaultCaption = "Play";

} // namespace kv
