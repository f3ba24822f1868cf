// The skin editor's editing rules, without widgets: picking a skin rectangle
// with clicks into the picture, and applying the numbers typed into the
// editor's fields.
//
// A pick starts with one of the frame buttons ("0" BG0, "1" BG1) or an arrow
// button (side and variant). The next click sets the rectangle's left and
// top, the one after its right and bottom, and, for an arrow variant, a third
// sets its place: the distance from the rectangle's edge on the arrow's side
// to the click. Then the pick ends. Clicks are picture pixels.
//
// The picker edits the library's skin in place (not owned). GUI thread only.
#pragma once

#include "objects/skins/dim_bg.h"

#include <string>
#include <string_view>

namespace kv {

// The editor's own side numbering, as its buttons are named.
enum EditorSide : int { EDITOR_BOTTOM = 0, EDITOR_TOP = 1, EDITOR_LEFT = 2, EDITOR_RIGHT = 3 };

// The skin's side code (0 bottom, 1 left, 2 top, 3 right) of an editor side.
int SkinSideOf(int editorSide);

class SkinPicker {
public:
    // A new current skin: no pick and no current side.
    void SetSkin(DimBg* skin);
    DimBg* skin() const { return m_skin; }

    // "0" / "1": the next clicks set BG0 / BG1.
    void PickFrame(int which);
    // An arrow button: the next clicks set that variant's rectangle and place.
    // Without a skin only the side and variant are recorded.
    void PickArrow(int editorSide, int variant);
    // A click at a picture point; true when it changed the skin.
    bool Click(Point p);

    int state() const { return m_state; }
    // The side record chosen with an arrow button, or null.
    BArrow* currentSide() const { return m_side; }
    int variant() const { return m_variant; }
    int editorSide() const { return m_editorSide; }

    // The edit fields' texts of the current variant: its rectangle, place,
    // mode and the side's arrow flag; empty without a current side.
    std::string ArrowRectText() const;
    std::string ArrowPlaceText() const;
    std::string ArrowModeText() const;
    std::string ArrowFlagText() const;

    // "&Modif": the arrow fields (rectangle, place, mode, flag) into the
    // current variant, then the frame fields (BG0, BG1, text offsets) into the
    // skin. Each group is read as one list of decimal numbers; reading stops
    // at the first item that is not one, and that value and all after it keep
    // their contents.
    void ApplyFields(std::string_view arrowRect, std::string_view arrowPlace, std::string_view arrowMode,
        std::string_view arrowFlag, std::string_view bg0, std::string_view bg1, std::string_view textOff);

private:
    DimBg* m_skin = nullptr;
    BArrow* m_side = nullptr;
    Rect* m_pickRect = nullptr;
    int32_t* m_pickPlace = nullptr;
    int m_state = 0;
    int m_variant = 0;
    int m_editorSide = EDITOR_BOTTOM;
};

// A rectangle as the editor shows it: "left top right bottom".
std::string RectText(const Rect& r);

} // namespace kv
