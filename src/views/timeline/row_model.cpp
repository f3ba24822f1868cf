/*
 * Builds the timeline's rows and works out their selection, folding, scrolling and hit testing.
 * The Mouse row is row 0, followed by the drawn objects, the Graphics row and the sounds;
 * insertions rely on that order. A sound's waveform comes separately: MakeSoundRow queues a
 * request under a ticket, and SetWaveform finds the row by that ticket. After rows or folding
 * change, glyphs and scroll bars have to be worked out again, since offsets and bands count shown
 * rows alone.
 */
#include "views/timeline/row_model.h"

#include "core/document/glimpser.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/app_services.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv {

// The text is the key that MakeObjectRow translates. An unknown type gets a default RowCaption,
// whose text must still point to a string, because MakeObjectRow reads its first character.
RowCaption ObjectRowCaption(uint8_t type)
{
    switch (type) {
    case SHAP_RECT:
        return { "Rectangle", 4 };
    case SHAP_LINE:
        return { "Line", 3 };
    case SHAP_ELLIPS:
        return { "Ellipse", 5 };
    case SHAP_TEXT:
        return { "Text", 6 };
    case SHAP_IMAGE:
        return { "Image", 8 };
    case SHAP_DIM:
        return { "Note", 1 };
    case SHAP_BUTTON:
        return { "Button", 2 };
    case SHAP_SOUND:
        return { "Sound", 7 };
    case SHAP_FC:
        return { "Control bar", 9 };
    case SHAP_EDIT:
        return { "Text Field", 9 };
    case SHAP_GROUP:
        return { "Group", 10 };
    case SHAP_DIM2:
        return { "Colorful note", 11 };
    default:
        return {};
    }
}

RowModel::RowModel(WaveformLoader loader)
    : m_loader(std::move(loader))
{
}

std::unique_ptr<TreeRow> RowModel::MakeObjectRow(Shap* object) const
{
    auto row = std::make_unique<TreeRow>();
    row->kind = ROW_OBJECT;
    row->object = object;
    const RowCaption caption = ObjectRowCaption(object->type);
    row->caption = *caption.text ? Translated(caption.text) : std::string();
    row->icon = caption.icon;
    return row;
}

// Needs m_document set, as the sound's file name is joined to the document's folder. A sound
// without a file gets a row but no ticket, so no waveform is requested for it.
std::unique_ptr<TreeRow> RowModel::MakeSoundRow(Shap* object, bool added)
{
    auto row = std::make_unique<TreeRow>();
    row->kind = ROW_SOUND;
    row->object = object;
    row->caption = Translated("Sound");
    row->icon = 7;
    const auto* sound = dynamic_cast<const SSoundA*>(object);
    if (sound && !sound->fileName.empty()) {
        // Incremented before use, so the first ticket is not 0; a waveTicket of 0 marks a row that
        // waits for nothing.
        row->waveTicket = ++m_lastTicket;
        m_requests.push_back(
            { row->waveTicket, std::filesystem::path(m_document->folder) / sound->fileName });
        // Remembers that this waveform may lengthen the movie when it arrives; sounds met while a
        // document is being opened are left out.
        if (added)
            m_added.push_back(row->waveTicket);
    }
    return row;
}

std::vector<WaveformRequest> RowModel::TakeWaveformRequests()
{
    // Leaves the queue empty, so a request is handed out once.
    return std::exchange(m_requests, {});
}

bool RowModel::SetWaveform(uint64_t ticket, LoadedWaveform loaded)
{
    // The test for a nonzero ticket keeps ticket 0 from matching the rows that wait for no
    // waveform.
    auto it = std::find_if(
        m_rows.begin(), m_rows.end(), [&](const auto& row) { return ticket && row->waveTicket == ticket; });
    const auto added = std::find(m_added.begin(), m_added.end(), ticket);
    const bool lengthensMovie = added != m_added.end();
    // Forgotten even when the row has been removed in the meantime, so the list keeps no stale
    // tickets.
    if (lengthensMovie)
        m_added.erase(added);
    if (it == m_rows.end())
        return false;
    TreeRow& row = **it;
    // A second delivery with the same ticket then finds no row and returns false.
    row.waveTicket = 0;
    row.wave = std::move(loaded.wave);
    if (row.object && row.wave && row.wave->rate > 0 && row.wave->Frames() > 0) {
        // The end follows from the sound's real length: 44100 frames at a rate of 22050 last 2000
        // ms, so a start of 500 gives 2500. The result is capped before the conversion to 32 bits.
        const double end = row.object->startTime + double(row.wave->Frames()) * 1000.0 / row.wave->rate;
        row.object->endTime = int32_t(std::min(std::trunc(end), double(INT32_MAX)));
        // Just a newly added sound changes the movie's duration; the scroll range depends on that
        // duration and follows it.
        if (lengthensMovie && m_document) {
            m_document->update_duration();
            UpdateScrollBars();
        }
    }
    return true;
}

void RowModel::LoadWaveformsNow()
{
    // Without a loader the requests stay queued for a caller of TakeWaveformRequests, who delivers
    // the results through SetWaveform.
    if (!m_loader)
        return;
    for (WaveformRequest& request : TakeWaveformRequests())
        SetWaveform(request.ticket, m_loader(request.file));
}

namespace {

bool IsSound(const Shap& object)
{
    return object.type == SHAP_SOUND;
}

// Generated click and key sounds have no row.
bool HasNoRow(const Shap& object)
{
    if (!IsSound(object))
        return false;
    const auto* sound = dynamic_cast<const SSoundA*>(&object);
    // An object of sound type that is not an SSoundA has no row either.
    return !sound || sound->role == SOUND_ROLE_CLICK || sound->role == SOUND_ROLE_KEY || sound->generated;
}

} // namespace

bool RowModel::SetDocument(glimpser* document)
{
    m_document = document;
    if (!document)
        return false;
    m_rows.clear();
    m_requests.clear();
    m_added.clear();
    m_objectsExpanded = m_soundsExpanded = true;
    m_v = 0;
    auto mouse = std::make_unique<TreeRow>();
    mouse->kind = ROW_MOUSE;
    mouse->caption = Translated("Mouse");
    mouse->icon = 0;
    m_rows.push_back(std::move(mouse));
    // Held back until the Graphics row is in place, since sounds go below it while the other
    // objects go straight into m_rows.
    std::vector<std::unique_ptr<TreeRow>> sounds;
    if (ProjectObjects* objects = projectObjectsOf(*document)) {
        for (const auto& object : objects->Shapes().objects) {
            if (object->scene != SCENE_MOVIE || HasNoRow(*object))
                continue;
            if (IsSound(*object))
                sounds.push_back(MakeSoundRow(object.get(), false));
            else
                m_rows.push_back(MakeObjectRow(object.get()));
        }
    }
    // The sounds were met top layer first; their rows go bottom layer first.
    auto graphics = std::make_unique<TreeRow>();
    graphics->kind = ROW_GRAPHICS;
    graphics->caption = Translated("Graphics");
    graphics->icon = 8;
    m_rows.push_back(std::move(graphics));
    for (auto it = sounds.rbegin(); it != sounds.rend(); ++it)
        m_rows.push_back(std::move(*it));
    // Has to wait until the sound rows are in m_rows, because SetWaveform looks for the ticket
    // there.
    LoadWaveformsNow();
    UpdateScrollBars();
    SelectRow(0);
    return true;
}

void RowModel::RemoveAllRows()
{
    m_rows.clear();
    m_requests.clear();
    m_added.clear();
    // The rows are emptied when their project goes: the document is
    // forgotten with them, so nothing reaches it afterwards.
    m_document = nullptr;
    UpdateScrollBars();
}

int RowModel::RowOf(const Shap* object) const
{
    if (!object)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->object == object)
            return int(i);
    return -1;
}

void RowModel::AddObjectRow(Shap* object)
{
    // An empty list means there is no Mouse row to insert after, so nothing is added.
    if (!m_document || !object || object->scene != SCENE_MOVIE || m_rows.empty())
        return;
    int index;
    if (IsSound(*object)) {
        m_rows.push_back(MakeSoundRow(object, true));
        index = int(m_rows.size()) - 1;
    } else {
        // Directly below the Mouse row, which is the place of the top layer; a new sound goes to
        // the very end instead.
        m_rows.insert(m_rows.begin() + 1, MakeObjectRow(object));
        index = 1;
    }
    // Runs after the insertion so that the waveform finds its row. It may move the object's end,
    // so the duration is updated afterwards.
    LoadWaveformsNow();
    m_document->update_duration();
    SelectRow(index);
    AssignGlyphs();
    UpdateScrollBars();
    EnsureRowVisible(index);
}

// A waveform still on its way to the removed row is dropped by SetWaveform, as its ticket no
// longer matches. No other row is selected in its place.
void RowModel::RemoveObjectRow(Shap* object)
{
    const int index = m_document ? RowOf(object) : -1;
    if (index < 0)
        return;
    m_rows.erase(m_rows.begin() + index);
    UpdateScrollBars();
}

// Puts the existing rows into the project's layer order without rebuilding them, so selection,
// waveforms and pending tickets move along with their rows.
void RowModel::ReorderRows()
{
    ProjectObjects* objects = m_document ? projectObjectsOf(*m_document) : nullptr;
    if (!objects || m_rows.empty())
        return;
    std::vector<std::unique_ptr<TreeRow>> objectRows;
    std::vector<std::unique_ptr<TreeRow>> soundRows;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // The Mouse and Graphics rows stay where they are and serve as fixed points. Moving a row
        // out leaves a null pointer in m_rows, which is erased at once.
        if ((*it)->kind == ROW_OBJECT || (*it)->kind == ROW_SOUND) {
            ((*it)->kind == ROW_OBJECT ? objectRows : soundRows).push_back(std::move(*it));
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // Walking the objects bottom first and inserting each after the Mouse
    // row leaves the top layer first; the sounds follow the Graphics row
    // bottom layer first, as the rows were built.
    auto& list = objects->Shapes().objects;
    // Rows already taken remain in the vector as null pointers, hence the check of row before its
    // object is read.
    auto take = [](std::vector<std::unique_ptr<TreeRow>>& rows, const Shap* object) {
        auto found = std::find_if(
            rows.begin(), rows.end(), [&](const auto& row) { return row && row->object == object; });
        return found == rows.end() ? nullptr : std::move(*found);
    };
    // A row whose object is no longer in the list is never taken, and is destroyed with the local
    // vectors.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (auto row = take(objectRows, it->get()))
            m_rows.insert(m_rows.begin() + 1, std::move(row));
        else if (auto sound = take(soundRows, it->get()))
            m_rows.push_back(std::move(sound));
    }
    AssignGlyphs();
}

// Selects one row and deselects the rest; an index outside the list, such as -1, deselects them
// all.
void RowModel::SelectRow(int index)
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->selected = int(i) == index;
}

// With only set, the other rows lose their selection; otherwise the row joins those already
// selected. An object without a row leaves the selection as it is.
void RowModel::MarkObjectRow(const Shap* object, bool only)
{
    if (!object) {
        // The Mouse row: the first row without an object.
        SelectRow(m_rows.empty() ? -1 : 0);
        return;
    }
    const int index = RowOf(object);
    if (index < 0)
        return;
    if (only)
        SelectRow(index);
    else
        m_rows[size_t(index)]->selected = true;
    EnsureRowVisible(index);
}

void RowModel::FocusObjectRow(const Shap* object)
{
    MarkObjectRow(object, true);
}

void RowModel::SelectObjectRow(const Shap* object)
{
    MarkObjectRow(object, false);
}

void RowModel::ClearRowSelection()
{
    SelectRow(-1);
}

bool RowModel::IsMouseRowSelected() const
{
    for (const auto& row : m_rows)
        if (row->kind == ROW_MOUSE)
            return row->selected;
    return false;
}

bool RowModel::GroupExpanded(int kind) const
{
    return kind == ROW_SOUND ? m_soundsExpanded : m_objectsExpanded;
}

void RowModel::SetGroupExpanded(int kind, bool expanded)
{
    (kind == ROW_SOUND ? m_soundsExpanded : m_objectsExpanded) = expanded;
    AssignGlyphs();
    UpdateScrollBars();
}

// Three expanded rows get EXPANDED_HEAD, MIDDLE and LAST; collapsed they get COLLAPSED_HEAD and
// two HIDDEN. A single expanded row becomes ONLY, while a single collapsed one keeps its collapsed
// head. Objects and sounds are folded independently.
void RowModel::AssignGlyphs()
{
    for (int kind : { int(ROW_OBJECT), int(ROW_SOUND) }) {
        const bool expanded = GroupExpanded(kind);
        std::vector<TreeRow*> group;
        for (const auto& row : m_rows)
            if (row->kind == kind)
                group.push_back(row.get());
        for (size_t i = 0; i < group.size(); ++i) {
            if (i == 0)
                group[i]->glyph = expanded ? GLYPH_EXPANDED_HEAD : GLYPH_COLLAPSED_HEAD;
            else
                group[i]->glyph = expanded ? GLYPH_MIDDLE : GLYPH_HIDDEN;
        }
        if (group.size() == 1 && group[0]->glyph == GLYPH_EXPANDED_HEAD)
            group[0]->glyph = GLYPH_ONLY;
        else if (group.size() > 1 && expanded)
            group.back()->glyph = GLYPH_LAST;
    }
}

int RowModel::CountShownRows() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [&](const auto& row) { return IsShown(*row); }));
}

void RowModel::SetViewport(int width, int height, int scrollBarWidth)
{
    m_width = width;
    m_height = height;
    m_sb = scrollBarWidth;
    UpdateScrollBars();
}

// Glyphs come first because the row count depends on them. The height of the horizontal bar is
// taken off before deciding whether the rows fit.
const RowScrollBars& RowModel::UpdateScrollBars()
{
    AssignGlyphs();
    const int n = CountShownRows();
    m_bars = {};
    if (n > 0) {
        m_bars.horizontalShown = true;
        m_bars.horizontalPage = std::max(0, (m_width - scale.nameWidth) / kTimelinePixelsPerStep);
        const int64_t length = m_document ? int64_t(m_document->end_time) - m_document->start_time : 0;
        m_bars.horizontalMaximum = MaxTimelineOrigin(scale, length, m_width - m_sb) / 100;
    }
    if (m_height - m_sb < kTimelineRowHeight * n) {
        m_bars.verticalShown = true;
        m_bars.verticalMaximum = kTimelineRowHeight * n;
        m_bars.verticalPage = m_height - m_sb;
        // Pulls the offset back when rows were removed or folded, so that the view doesn't stay
        // scrolled past the last row.
        m_v = std::min(m_v, std::max(0, maxOffset()));
    } else {
        m_v = 0;
    }
    return m_bars;
}

int RowModel::RowRight() const
{
    const int vb = m_bars.verticalShown ? m_sb : 0;
    int64_t length = m_document ? int64_t(m_document->end_time) - m_document->start_time : 0;
    // One step of 100 ms is added beyond the movie's end: a length of 5000 and an origin of 1000
    // give 41 steps to the right of the name column.
    const double end = double(length - scale.origin + 100) / 100.0 * kTimelinePixelsPerStep + scale.nameWidth;
    // Limited before the conversion, because turning a double outside int's range into an int is
    // undefined.
    const int right = int(std::clamp(std::trunc(end), -1e9, 1e9));
    return std::max(0, std::min(m_width - vb, right));
}

int RowModel::maxOffset() const
{
    return kTimelineRowHeight * CountShownRows() - (m_height - m_sb);
}

// Enforces just the lower limit; callers apply the upper one themselves. Returns true when the
// offset has changed.
bool RowModel::SetVerticalOffset(int v)
{
    v = std::max(0, v);
    if (v == m_v)
        return false;
    m_v = v;
    return true;
}

bool RowModel::ScrollLines(int lines)
{
    int v = m_v + lines * kTimelineRowHeight;
    const int m = maxOffset();
    // Scrolling down stops where the last row meets the bottom of the view; scrolling up is
    // stopped at 0 by SetVerticalOffset.
    if (lines > 0 && m > 0 && v > m)
        v = m;
    return SetVerticalOffset(v);
}

bool RowModel::EnsureRowVisible(int index)
{
    const int m = maxOffset();
    if (m <= 0 || index < 0 || size_t(index) >= m_rows.size())
        return false;
    int y = 0;
    // Adds up the shown rows above the index; folded ones take no height.
    for (int i = 0; i < index; ++i)
        if (IsShown(*m_rows[size_t(i)]))
            y += kTimelineRowHeight;
    // The row's top edge decides: if it lies inside the view, nothing moves.
    if (m_v < y && y < m_v + (m_height - m_sb))
        return false;
    // Brings the row to the top of the view, or as near to it as the largest offset allows.
    return SetVerticalOffset(std::min(y, m));
}

bool RowModel::PageUp()
{
    // Starts at 1, as row 0 has nothing above it. With several rows selected, the topmost of these
    // moves up and becomes the single selection.
    for (size_t i = 1; i < m_rows.size(); ++i) {
        if (m_rows[i]->selected) {
            SelectRow(int(i) - 1);
            EnsureRowVisible(int(i) - 1);
            return true;
        }
    }
    return false;
}

bool RowModel::PageDown()
{
    // Searches from the bottom, so the lowest selected row that has another below it decides. The
    // decrement inside the condition lets the unsigned index end at 0 without wrapping.
    for (size_t i = m_rows.size(); i-- > 0;) {
        if (m_rows[i]->selected && i + 1 < m_rows.size()) {
            SelectRow(int(i) + 1);
            EnsureRowVisible(int(i) + 1);
            return true;
        }
    }
    return false;
}

// Tops are relative to the view, so a row that is partly scrolled off has a negative one: with m_v
// = 10 the first row's top is -10. The index is the position in m_rows, folded rows included.
std::vector<RowModel::Band> RowModel::VisibleBands() const
{
    std::vector<Band> bands;
    int y = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!IsShown(*m_rows[i]))
            continue;
        if (y + kTimelineRowHeight > m_v && y < m_v + m_height)
            bands.push_back({ int(i), y - m_v });
        y += kTimelineRowHeight;
    }
    return bands;
}

int RowModel::RowAt(Point p) const
{
    for (const Band& band : VisibleBands())
        if (p.y >= band.top && p.y < band.top + kTimelineRowHeight)
            return band.index;
    return -1;
}

// Undoes the horizontal scale to get absolute time: pixels right of the name column plus the
// scrolled-off part, turned into ms and added to the movie's start.
int64_t RowModel::TimeAt(int x) const
{
    const double t = (double(x - scale.nameWidth - 6) + scale.origin / 100.0 * kTimelinePixelsPerStep) * 100.0
            / kTimelinePixelsPerStep
        + (m_document ? m_document->start_time : 0);
    const int64_t whole = int64_t(std::trunc(t));
    // Rounds down to a multiple of 100 for negative times as well, where % alone would round
    // towards zero: 1270 gives 1200 and -30 gives -100.
    return whole - ((whole % 100) + 100) % 100;
}

} // namespace kv
