/*
 * Edits a button in place: the setters write straight into m_button, and Ok applies the shape and
 * the text fields once more. The event methods work on the button's own list, while m_events holds
 * which entry is selected. An index of -1 means no selection, and SelectedDetails and
 * UpdateSelected then give empty details and false.
 */
#include "dialogs/spare/button_dlg_model.h"

#include "dialogs/button/button_wizard_model.h"
#include "objects/s_button.h"

#include <algorithm>

namespace kv {

ButtonDlgModel::ButtonDlgModel(SButton& button)
    : m_button(button)
    , m_events(button.actions)
{
    // Only a text button gets the default; an image button may keep an empty caption.
    if (StyleOfKind(m_button.faceKind) == kTextStyle && m_button.caption.empty())
        m_button.caption = kDefaultCaption;
    m_events.Select(m_button.actions.events.empty() ? -1 : 0);
}

std::vector<std::string> ButtonDlgModel::EventTexts() const
{
    std::vector<std::string> texts;
    for (const auto& event : m_button.actions.events)
        texts.push_back(EventName(event->kind));
    return texts;
}

void ButtonDlgModel::SelectEvent(int index)
{
    m_events.Select(index >= 0 && index < int(m_button.actions.events.size()) ? index : -1);
}

void ButtonDlgModel::AddEvent(uint8_t kind)
{
    if (kind != EVENT_PLAY && kind != EVENT_STOP && kind != EVENT_GETURL && kind != EVENT_GOTOFRAME)
        return;
    auto event = std::make_unique<SEvent>();
    event->kind = kind;
    if (kind == EVENT_GETURL)
        event->text1 = kDefaultUrl;
    // The event goes into the list before it is selected, because the new index exists only then:
    // with two events already there, the new one is index 2.
    m_button.actions.events.push_back(std::move(event));
    m_events.Select(int(m_button.actions.events.size()) - 1);
}

void ButtonDlgModel::DeleteEvent()
{
    m_events.Delete();
}

ButtonDlgModel::EventDetails ButtonDlgModel::SelectedDetails() const
{
    const int index = m_events.selected();
    if (index < 0)
        return {};
    const SEvent& event = *m_button.actions.events[size_t(index)];
    EventDetails details { EventName(event.kind), {}, false };
    if (event.kind == EVENT_GETURL) {
        details.parameter = event.text1;
        details.editable = true;
    } else if (event.kind == EVENT_GOTOFRAME) {
        details.parameter = std::to_string(event.value);
        details.editable = true;
    }
    return details;
}

bool ButtonDlgModel::UpdateSelected(const std::string& text)
{
    SEvent* event = m_events.SelectedEvent();
    if (!event)
        return false;
    // A URL is taken as typed, even when empty, and counts as a change even if it is the same
    // text.
    if (event->kind == EVENT_GETURL) {
        event->text1 = text;
        return true;
    }
    if (event->kind == EVENT_GOTOFRAME) {
        // Text that gives no valid frame leaves the old frame in place and ends in false.
        if (const std::optional<int32_t> frame = ParseGotoFrame(text)) {
            event->value = *frame;
            return true;
        }
    }
    return false;
}

ButtonDlgModel::Style ButtonDlgModel::StyleOfKind(uint8_t kind)
{
    return kind >= BUTTON_CUSTOM ? kImageStyle : kTextStyle;
}

void ButtonDlgModel::ChooseStyle(Style style)
{
    if (style == kImageStyle)
        m_button.faceKind = BUTTON_CUSTOM;
}

void ButtonDlgModel::ChooseShape(int shape)
{
    // This replaces an image kind as well, which is how an image button becomes a text button
    // again. Any shape other than 1 is square.
    m_button.faceKind = shape == 1 ? BUTTON_ROUNDED : BUTTON_SQUARE;
}

void ButtonDlgModel::SetCaption(const std::string& caption)
{
    m_button.caption = caption;
}

void ButtonDlgModel::SetBorderWidth(std::string_view text)
{
    // Unlike the offsets, which are stored as read, the width first passes through
    // Shap::HeldLineWidth.
    m_button.lineWidth = Shap::HeldLineWidth(LeadingInteger(text));
}

void ButtonDlgModel::SetOffsetX(std::string_view text)
{
    m_button.offsetX = LeadingInteger(text);
}

void ButtonDlgModel::SetOffsetY(std::string_view text)
{
    m_button.offsetY = LeadingInteger(text);
}

// Gives one writable field to both ColourOf and ColourChosen. It can be const because m_button is
// a reference, and the method's const does not extend to the button. The default case serves
// kLabelUp.
uint32_t& ButtonDlgModel::ColourField(ColourSlot slot) const
{
    SButton& b = m_button;
    switch (slot) {
    case kLabelOver:
        return b.overTextColor;
    case kLabelDown:
        return b.downTextColor;
    case kFillUp:
        return b.fillColor;
    case kFillOver:
        return b.overFaceColor;
    case kFillDown:
        return b.downFaceColor;
    case kBorderUp:
        return b.lineColor;
    case kBorderOver:
        return b.overLineColor;
    case kBorderDown:
        return b.downLineColor;
    default:
        return b.textColor;
    }
}

void ButtonDlgModel::ColourOf(ColourSlot slot, uint32_t& rgb, int& alpha) const
{
    const uint32_t stored = ColourField(slot);
    // The alpha sits in the lowest byte: 0x11223380 splits into colour 0x112233 and alpha 128.
    rgb = stored >> 8;
    alpha = int(stored & 0xFF);
}

void ButtonDlgModel::ColourChosen(ColourSlot slot, uint32_t rgb, int alpha)
{
    // Without the clamp an alpha of 300 would set a bit in the colour part; with it, 0x112233 and
    // 300 give 0x112233FF.
    ColourField(slot) = (rgb & 0xFFFFFF) << 8 | uint32_t(std::clamp(alpha, 0, 255));
}

bool ButtonDlgModel::Ok(std::optional<Style> style, int shape, const TextEdits& edits)
{
    if (!style)
        return false;
    // An image button returns here, so its caption, width and offsets are not touched by the
    // edits.
    if (*style == kImageStyle) {
        m_button.faceKind = BUTTON_CUSTOM;
        return true;
    }
    ChooseShape(shape);
    SetCaption(edits.caption);
    SetBorderWidth(edits.width);
    SetOffsetX(edits.offsetX);
    SetOffsetY(edits.offsetY);
    return true;
}

} // namespace kv
