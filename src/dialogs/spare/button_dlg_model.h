// The single-page button editor ("Button") without its window: the button's
// event list, its style (text or image button), the text button's caption,
// border width, Down offsets, shape and nine state colours. Every change
// goes to the button at once, so Cancel keeps what was changed before it.
// The model edits the button it was given (not owned), which must outlive
// it. GUI thread only.
#pragma once

#include "dialogs/action_sheet/event_list_model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SButton;

class ButtonDlgModel {
public:
    enum Style { kTextStyle = 0, kImageStyle = 1 };
    // The colour buttons: label (caption), fill and border, each Up, Over and Down.
    enum ColourSlot {
        kLabelUp,
        kLabelOver,
        kLabelDown,
        kFillUp,
        kFillOver,
        kFillDown,
        kBorderUp,
        kBorderOver,
        kBorderDown,
        kColourSlots
    };

    // A text button's empty caption becomes "Play"; the first event is
    // selected.
    explicit ButtonDlgModel(SButton& button);

    SButton& button() { return m_button; }
    const SButton& button() const { return m_button; }

    // The event list: one name per event, in the button's order.
    std::vector<std::string> EventTexts() const;
    int selectedEvent() const { return m_events.selected(); }
    void SelectEvent(int index);
    // Appends an event of kind Play, Stop, Get URL (with the default address)
    // or Goto Frame (frame 0) and selects it; other kinds are ignored.
    void AddEvent(uint8_t kind);
    // Removes the selected event; the one before it (or the first) becomes
    // selected.
    void DeleteEvent();
    // What the controls under the list show for the selected event: its name,
    // the URL or frame number, and whether they can be edited (Get URL and
    // Goto Frame only). All empty and disabled without a selection.
    struct EventDetails {
        std::string name;
        std::string parameter;
        bool editable = false;
    };
    EventDetails SelectedDetails() const;
    // Stores the text as the URL of a selected Get URL event, or its leading
    // number as the frame of a selected Goto Frame event when it lies in 0 to
    // 99998. False when nothing changed.
    bool UpdateSelected(const std::string& text);

    // The style of a face kind: image from kind 10 up, else text.
    static Style StyleOfKind(uint8_t kind);
    // Choosing the image style makes the face kind 10; choosing the text
    // style leaves the kind as it is (a shape radio button or OK sets it).
    void ChooseStyle(Style style);
    // The shape radio buttons: 0 rectangle, 1 rounded corners.
    void ChooseShape(int shape);

    // The text button's edits, each applied at once; numbers are read as
    // their leading integer.
    void SetCaption(const std::string& caption);
    void SetBorderWidth(std::string_view text);
    void SetOffsetX(std::string_view text);
    void SetOffsetY(std::string_view text);

    // A colour as the colour dialog takes it (0x00BBGGRR and alpha), and the
    // dialog's answer stored back in the button's form.
    void ColourOf(ColourSlot slot, uint32_t& rgb, int& alpha) const;
    void ColourChosen(ColourSlot slot, uint32_t rgb, int alpha);

    // OK: without a style nothing happens (false). The image style sets face
    // kind 10, the text style the chosen shape, and a text button takes its
    // caption, border width and offsets once more from the edits.
    struct TextEdits {
        std::string caption;
        std::string width;
        std::string offsetX;
        std::string offsetY;
    };
    bool Ok(std::optional<Style> style, int shape, const TextEdits& edits);

private:
    uint32_t& ColourField(ColourSlot slot) const;

    SButton& m_button;
    EventListModel m_events;
};

} // namespace kv
