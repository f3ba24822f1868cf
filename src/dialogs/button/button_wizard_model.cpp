/*
 * Decides the button wizard's page flow and the small value rules of its pages. KindNext rebuilds
 * the page list behind Kind from the user's choice, AppearanceNext and AppearanceBack add and drop
 * the Event page at its end, and EventBack reads the way back from the list. The free functions
 * below hold no state.
 */
#include "dialogs/button/button_wizard_model.h"

#include "objects/s_button.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace kv {

bool ButtonPageList::Has(ButtonPage page) const
{
    return std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end();
}

void ButtonPageList::Remove(ButtonPage page)
{
    m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), page), m_pages.end());
}

void ButtonPageList::Add(ButtonPage page)
{
    if (!Has(page))
        m_pages.push_back(page);
}

// Dropping the other pages first leaves Kind at index 0 and the chosen page at index 1, which is
// what gets returned. With { Kind, Simple, Event } and Custom chosen, the list shrinks to { Kind }
// and becomes { Kind, Custom }. The appearance choices drop Event too, so that AppearanceNext
// later appends it behind the new page.
ButtonPage ButtonPageList::KindNext(ButtonChoice choice, uint8_t& kind)
{
    switch (choice) {
    case ButtonChoice::Simple:
        Remove(ButtonPage::Style), Remove(ButtonPage::Custom), Remove(ButtonPage::Event);
        Add(ButtonPage::Simple);
        if (kind != BUTTON_SQUARE && kind != BUTTON_ROUNDED)
            kind = BUTTON_SQUARE;
        break;
    case ButtonChoice::Special:
        Remove(ButtonPage::Simple), Remove(ButtonPage::Custom), Remove(ButtonPage::Event);
        Add(ButtonPage::Style);
        kind = BUTTON_STYLE;
        break;
    case ButtonChoice::Custom:
        Remove(ButtonPage::Style), Remove(ButtonPage::Simple), Remove(ButtonPage::Event);
        Add(ButtonPage::Custom);
        kind = BUTTON_CUSTOM;
        break;
    case ButtonChoice::Invisible:
        Remove(ButtonPage::Style), Remove(ButtonPage::Simple), Remove(ButtonPage::Custom);
        Add(ButtonPage::Event);
        kind = BUTTON_INVISIBLE;
        break;
    }
    return m_pages.size() > 1 ? m_pages[1] : ButtonPage::Kind;
}

ButtonPage ButtonPageList::AppearanceNext()
{
    Add(ButtonPage::Event);
    return ButtonPage::Event;
}

ButtonPage ButtonPageList::AppearanceBack()
{
    Remove(ButtonPage::Event);
    return ButtonPage::Kind;
}

// Leaves the list as it is: { Kind, Simple, Event } gives Simple, and the invisible button's {
// Kind, Event } gives Kind. The test for begin() keeps the step back inside the list.
ButtonPage ButtonPageList::EventBack() const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), ButtonPage::Event);
    return it == m_pages.end() || it == m_pages.begin() ? ButtonPage::Kind : *(it - 1);
}

// For an unknown kind, choice keeps the value the caller gave it.
bool ChoiceOfKind(uint8_t kind, ButtonChoice& choice)
{
    switch (kind) {
    case BUTTON_SQUARE:
    case BUTTON_ROUNDED:
        choice = ButtonChoice::Simple;
        return true;
    case BUTTON_CUSTOM:
        choice = ButtonChoice::Custom;
        return true;
    case BUTTON_STYLE:
        choice = ButtonChoice::Special;
        return true;
    case BUTTON_INVISIBLE:
        choice = ButtonChoice::Invisible;
        return true;
    default:
        return false;
    }
}

const char* ButtonPageTitle(ButtonPage page)
{
    switch (page) {
    case ButtonPage::Kind:
        return "Button";
    case ButtonPage::Simple:
        return "Simple Button";
    case ButtonPage::Style:
        return "Special button";
    case ButtonPage::Custom:
        return "Custom Button";
    case ButtonPage::Event:
        return "Event";
    }
    return "";
}

int ButtonPageButtons(ButtonPage page)
{
    switch (page) {
    case ButtonPage::Kind:
        return WIZ_NEXT;
    case ButtonPage::Event:
        return WIZ_BACK | WIZ_FINISH;
    default:
        return WIZ_BACK | WIZ_NEXT;
    }
}

int32_t LeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Capping at 2147483648, one above the largest int32_t, keeps the multiplication far from
    // overflowing 64 bits and still lets the lowest negative value through. "-9999999999" ends as
    // -2147483648, and the clamp below turns "9999999999" into 2147483647.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<int64_t>(
            value * 10 + (text[i] - '0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
    value = negative ? -value : value;
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint32_t ShadowColourFor(bool on)
{
    return on ? 0x000000C8u : SButton::kNoColor;
}

uint32_t OpaqueStyleColour(uint32_t rgb)
{
    // Style colours carry alpha in the low byte, so 0x123456 becomes 0x123456FF.
    return ((rgb & 0xFFFFFF) << 8) | 0xFF;
}

int TestButtonState(const Rect& frame, Point pointer, bool pressed)
{
    if (!frame.contains(pointer))
        return 0;
    return pressed ? 2 : 1;
}

Rect TestButtonSample(const Rect& frame, ButtonPage page)
{
    Rect sample = frame.inflated(-10);
    // A 200 by 100 frame at the origin shrinks to 10..90 vertically; top moves by (80 - 24) / 2 =
    // 28 to 38 and bottom becomes 62. In a frame less than 44 high the offset is negative and the
    // sample reaches beyond the shrunken rectangle.
    if (page == ButtonPage::Style || page == ButtonPage::Custom) {
        sample.top += (sample.height() - 24) / 2;
        sample.bottom = sample.top + 24;
    }
    return sample;
}

} // namespace kv
