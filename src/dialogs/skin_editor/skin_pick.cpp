/*
 * Edits a skin through pointers into it: PickFrame or PickArrow aims them and sets the state to 1,
 * and each Click writes through them and moves the state on. ApplyFields writes typed numbers to
 * the same skin, using the side and variant that PickArrow chose last. The pointers hold only for
 * the current skin, so SetSkin has to run before another skin is edited.
 */
#include "dialogs/skin_editor/skin_pick.h"

#include <charconv>
#include <cstdlib>
#include <vector>

namespace kv {

// The two numberings differ: 1 is top for the editor but left for the skin, so a side must pass
// through here before it reaches the skin. Unknown values count as bottom.
int SkinSideOf(int editorSide)
{
    switch (editorSide) {
    case EDITOR_TOP:
        return ARROW_TOP;
    case EDITOR_LEFT:
        return ARROW_LEFT;
    case EDITOR_RIGHT:
        return ARROW_RIGHT;
    default:
        return ARROW_BOTTOM;
    }
}

std::string RectText(const Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
        + std::to_string(r.bottom);
}

void SkinPicker::SetSkin(DimBg* skin)
{
    m_skin = skin;
    m_side = nullptr;
    m_pickRect = nullptr;
    m_pickPlace = nullptr;
    m_state = 0;
}

void SkinPicker::PickFrame(int which)
{
    if (!m_skin)
        return;
    m_pickRect = which == 0 ? &m_skin->bg0 : &m_skin->bg1;
    // Without a place the third click changes nothing and just ends the pick. m_side is left
    // alone, so the arrow texts go on showing the last chosen variant.
    m_pickPlace = nullptr;
    m_state = 1;
}

void SkinPicker::PickArrow(int editorSide, int variant)
{
    m_variant = variant == 1 ? 1 : 0;
    // The mask keeps the side within 0 to 3; 5 becomes 1, for example.
    m_editorSide = editorSide & 3;
    if (!m_skin)
        return;
    m_side = &m_skin->Side(SkinSideOf(m_editorSide));
    m_pickRect = &m_side->rects[size_t(m_variant)];
    m_pickPlace = &m_side->places[size_t(m_variant)];
    m_state = 1;
}

bool SkinPicker::Click(Point p)
{
    if (!m_pickRect || m_state <= 0)
        return false;
    bool changed = false;
    if (m_state == 1) {
        m_pickRect->left = p.x, m_pickRect->top = p.y;
        changed = true;
    } else if (m_state == 2) {
        m_pickRect->right = p.x, m_pickRect->bottom = p.y;
        changed = true;
    } else if (m_state == 3 && m_pickPlace) {
        const Rect& r = *m_pickRect;
        // Widened to 64 bits so that the subtraction cannot overflow; the result is capped when
        // stored. For the top side, a rectangle top of 40 and a click at y 25 give a place of 15.
        const int64_t d = m_editorSide == EDITOR_BOTTOM ? int64_t(r.bottom) - p.y
            : m_editorSide == EDITOR_TOP                ? int64_t(r.top) - p.y
            : m_editorSide == EDITOR_LEFT               ? int64_t(r.left) - p.x
                                                        : int64_t(r.right) - p.x;
        *m_pickPlace = int32_t(std::min<int64_t>(std::llabs(d), INT32_MAX));
        changed = true;
    }
    // Runs 1, 2, 3 and back to 0, where further clicks are refused although m_pickRect is still
    // set.
    if (++m_state > 3)
        m_state = 0;
    return changed;
}

std::string SkinPicker::ArrowRectText() const
{
    return m_side ? RectText(m_side->rects[size_t(m_variant)]) : std::string();
}

std::string SkinPicker::ArrowPlaceText() const
{
    return m_side ? std::to_string(m_side->places[size_t(m_variant)]) : std::string();
}

std::string SkinPicker::ArrowModeText() const
{
    return m_side ? std::to_string(m_side->modes[size_t(m_variant)]) : std::string();
}

std::string SkinPicker::ArrowFlagText() const
{
    return m_side ? std::to_string(m_side->flag) : std::string();
}

namespace {

// Reads decimal numbers separated by white space into the targets in order,
// up to the first item that is not a number.
void readNumbers(const std::string& text, const std::vector<int32_t*>& targets)
{
    size_t pos = 0;
    for (int32_t* target : targets) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
        // The check comes before the write, so "10 20 3x 40" sets two targets and leaves the rest
        // alone. A number too large for 32 bits stops the reading too.
        if (ec != std::errc() || (end < text.data() + text.size() && *end != ' ' && *end != '\t'))
            return;
        *target = value;
        pos = size_t(end - text.data());
    }
}

std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view p : parts) {
        // The space added after each part keeps the last number of one field from running into the
        // first of the next.
        out += std::string(p.substr(0, 255));
        out += ' ';
    }
    return out;
}

} // namespace

void SkinPicker::ApplyFields(std::string_view arrowRect, std::string_view arrowPlace,
    std::string_view arrowMode, std::string_view arrowFlag, std::string_view bg0, std::string_view bg1,
    std::string_view textOff)
{
    if (m_side) {
        Rect& r = m_side->rects[size_t(m_variant)];
        readNumbers(joined({ arrowRect, arrowPlace, arrowMode, arrowFlag }),
            { &r.left, &r.top, &r.right, &r.bottom, &m_side->places[size_t(m_variant)],
                &m_side->modes[size_t(m_variant)], &m_side->flag });
    }
    if (m_skin) {
        DimBg& s = *m_skin;
        readNumbers(joined({ bg0, bg1, textOff }),
            { &s.bg0.left, &s.bg0.top, &s.bg0.right, &s.bg0.bottom, &s.bg1.left, &s.bg1.top, &s.bg1.right,
                &s.bg1.bottom, &s.textOff.left, &s.textOff.top, &s.textOff.right, &s.textOff.bottom });
    }
}

} // namespace kv
