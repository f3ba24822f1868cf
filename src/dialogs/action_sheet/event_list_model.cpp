/*
 * Edits the event list of an SAction and produces the texts that show it. EventListModel keeps one
 * selected index, -1 for none; Add, Delete, MoveUp and MoveDown change the list and the index
 * together, so that the index stays within the list, and Update writes into the selected event.
 * The free functions format events as rows, indent nested rows, parse frame numbers and map hotkey
 * codes to list positions.
 */
#include "dialogs/action_sheet/event_list_model.h"

#include "objects/project_objects.h"
#include "objects/s_edit.h"
#include "platform/app_services.h"

#include <algorithm>

#include <cctype>
#include <cstdlib>

namespace kv {

const char* const kUrlTargets[4] = { "_self", "_blank", "_parent", "_top" };
const char* const kDefaultUrl = "http://www.example.com";

std::vector<std::string> TextFieldVariables(const glimpser* document)
{
    std::vector<std::string> names;
    ProjectObjects* objects = document ? projectObjectsOf(*document) : nullptr;
    if (!objects)
        return names;
    // The type check is what makes the static_cast below valid. Empty and repeated names are kept
    // in the result.
    for (const auto& object : objects->Shapes().objects)
        if (object->type == SHAP_EDIT)
            names.push_back(static_cast<const SEdit&>(*object).variableName);
    std::sort(names.begin(), names.end());
    return names;
}

std::string EventName(uint8_t kind)
{
    switch (kind) {
    case EVENT_PLAY:
        return Translated("Play");
    case EVENT_STOP:
        return Translated("Stop");
    case EVENT_GETURL:
        return Translated("Get URL");
    case EVENT_GOTOFRAME:
        return Translated("Goto Frame");
    case EVENT_IF:
        return Translated("IF");
    case EVENT_ELSE:
        return Translated("ELSE");
    case EVENT_ENDIF:
        return Translated("END IF");
    case EVENT_SET:
        return Translated("Set");
    default:
        return {};
    }
}

std::string QuotedForm(const std::string& name, const std::string& text)
{
    return name + " \"" + text + "\"";
}

std::string AssignmentForm(const std::string& name, const std::string& variable, const std::string& text)
{
    return name + " " + variable + " = \"" + text + "\"";
}

std::string EventListText(const SEvent& event)
{
    const std::string name = EventName(event.kind);
    switch (event.kind) {
    case EVENT_GETURL:
        return QuotedForm(name, event.text1);
    case EVENT_GOTOFRAME:
        return QuotedForm(name, std::to_string(event.value));
    // These kinds keep the variable in text2 and the value in text1, so they are passed in reverse
    // order: untranslated, x and 1 read Set x = "1".
    case EVENT_IF:
    case EVENT_SET:
        return AssignmentForm(name, event.text2, event.text1);
    default:
        return name;
    }
}

std::vector<std::string> IndentedEventTexts(const std::vector<std::unique_ptr<SEvent>>& events)
{
    std::vector<std::string> texts;
    int depth = 0;
    for (const auto& event : events) {
        // ELSE steps out before its row is written and in again after it: IF, Play, ELSE, Stop,
        // END IF are indented by 0, 2, 0, 2 and 0 spaces.
        if (event->kind == EVENT_ELSE || event->kind == EVENT_ENDIF)
            --depth;
        std::string text = EventListText(*event);
        // Drops leading spaces so that indentation comes from depth alone; a text of nothing but
        // spaces becomes empty.
        text.erase(
            0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
        // An END IF with no IF before it makes depth negative, and converting that to size_t would
        // ask for a huge string.
        texts.push_back(std::string(size_t(std::max(depth, 0)) * 2, ' ') + text);
        if (event->kind == EVENT_IF || event->kind == EVENT_ELSE)
            ++depth;
    }
    return texts;
}

std::optional<int32_t> ParseGotoFrame(const std::string& text)
{
    // A leading decimal integer, as atoi reads it; no number gives 0.
    size_t i = 0;
    // The cast matters because std::isspace is undefined for negative char values other than EOF.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps a long number from overflowing value.
        if (value > kMaxGotoFrame)
            return std::nullopt;
    }
    // "-0" and "abc" give 0, "5abc" gives 5, and "-5" gives no result.
    if (negative && value != 0)
        return std::nullopt;
    return int32_t(value);
}

const std::vector<HotkeyChoice>& HotkeyChoices()
{
    // Built on the first call and kept, so the key names stay in the language that was active
    // then.
    static const std::vector<HotkeyChoice> choices = [] {
        static const char* const names[]
            = { "left button", "left arrow", "right arrow", "home", "end", "insert", "delete", "backspace",
                  "enter", "up arrow", "down arrow", "page up", "page down", "tab" };
        std::vector<HotkeyChoice> list;
        for (int p = 0; p < 14; ++p) {
            // Positions 0 to 6 are their own codes, backspace at 7 has code 8, and positions 8 to
            // 13 have codes 13 to 18: enter is 13, tab is 18.
            const uint16_t code = uint16_t(p < 7 ? p : p == 7 ? 8 : p + 5);
            list.push_back({ Translated(names[p]), code });
        }
        // Characters follow the 14 named keys, so 'A', code 65, is at position 14 + 33 = 47.
        for (int c = 32; c <= 125; ++c)
            list.push_back({ std::string(1, char(c)), uint16_t(c) });
        return list;
    }();
    return choices;
}

int HotkeyPosition(uint16_t code)
{
    const auto& choices = HotkeyChoices();
    for (size_t p = 0; p < choices.size(); ++p)
        if (choices[p].code == code)
            return int(p);
    // An unknown code falls back to position 0, the left button.
    return 0;
}

EventListModel::EventListModel(SAction& target)
    : m_target(target)
{
}

void EventListModel::Select(int index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    m_selected = index >= 0 && size_t(index) < m_target.events.size() ? index : -1;
}

SEvent* EventListModel::SelectedEvent()
{
    return m_selected >= 0 ? m_target.events[size_t(m_selected)].get() : nullptr;
}

void EventListModel::Add(uint8_t kind, const std::string& variable)
{
    auto make = [](uint8_t k) {
        auto e = std::make_unique<SEvent>();
        e->kind = k;
        return e;
    };
    auto event = make(kind);
    if (kind == EVENT_GETURL) {
        event->text3 = kUrlTargets[0];
        event->text1 = Translated(kDefaultUrl);
    }
    if (kind == EVENT_IF || kind == EVENT_SET)
        event->text2 = variable;
    auto& events = m_target.events;
    // Goes in after the selection, or at the front when there is none. With row 2 selected, a new
    // IF becomes row 3 with ELSE at 4 and END IF at 5; row 3 is then selected, so the next Add
    // lands inside the IF branch.
    const size_t at = m_selected >= 0 ? size_t(m_selected) + 1 : 0;
    events.insert(events.begin() + long(at), std::move(event));
    if (kind == EVENT_IF) {
        // begin() is asked for again at each insert because the previous one may have invalidated
        // iterators.
        events.insert(events.begin() + long(at) + 1, make(EVENT_ELSE));
        events.insert(events.begin() + long(at) + 2, make(EVENT_ENDIF));
    }
    m_selected = int(at);
}

void EventListModel::Delete()
{
    if (m_selected < 0)
        return;
    auto& events = m_target.events;
    events.erase(events.begin() + m_selected);
    // The selection moves to the row before; after deleting row 0 it stays at 0, now the row that
    // followed.
    if (events.empty())
        m_selected = -1;
    else
        m_selected = std::max(0, m_selected - 1);
}

void EventListModel::MoveUp()
{
    // Covers both no selection and the first row.
    if (m_selected <= 0)
        return;
    std::swap(m_target.events[size_t(m_selected)], m_target.events[size_t(m_selected) - 1]);
    --m_selected;
}

void EventListModel::MoveDown()
{
    if (m_selected < 0 || size_t(m_selected) + 1 >= m_target.events.size())
        return;
    std::swap(m_target.events[size_t(m_selected)], m_target.events[size_t(m_selected) + 1]);
    ++m_selected;
}

bool EventListModel::Update(const std::string& text, int targetRadio, const std::string& variable)
{
    SEvent* event = SelectedEvent();
    if (!event)
        return false;
    switch (event->kind) {
    case EVENT_GETURL:
        event->text1 = text;
        // A radio index outside 0 to 3 selects "_self".
        event->text3 = kUrlTargets[targetRadio >= 1 && targetRadio <= 3 ? targetRadio : 0];
        return true;
    case EVENT_GOTOFRAME:
        // A text that ParseGotoFrame refuses leaves the old frame in place; the result is true all
        // the same, as it tells only that this kind has fields to edit.
        if (auto frame = ParseGotoFrame(text))
            event->value = *frame;
        return true;
    case EVENT_IF:
    case EVENT_SET:
        event->text1 = text;
        event->text2 = variable;
        return true;
    default:
        return false;
    }
}

} // namespace kv
