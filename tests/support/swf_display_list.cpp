/*
 * Replays a movie's main timeline as a map from depth to the item shown there. Each step feeds one
 * frame's tags, in file order, through apply, which edits the map or records a problem and leaves
 * the map alone. Because steps only go forward, the state after a given frame is reached by
 * starting a new list and stepping up to it.
 */
#include "support/swf_display_list.h"

namespace kvtest {

// The frames hold pointers to tags, not copies, so those tags must outlive the list.
SwfDisplayList::SwfDisplayList(const SwfFile& file)
    : m_frames(file.frames())
{
}

bool SwfDisplayList::step()
{
    if (m_frame >= m_frames.size())
        return false;
    for (const SwfTag* tag : m_frames[m_frame])
        apply(*tag);
    ++m_frame;
    return true;
}

std::map<uint16_t, uint16_t> SwfDisplayList::ids() const
{
    std::map<uint16_t, uint16_t> out;
    for (const auto& [depth, item] : m_items)
        out[depth] = item.characterId;
    return out;
}

void SwfDisplayList::apply(const SwfTag& tag)
{
    // m_frame counts finished frames, so the one being applied is m_frame + 1: a fault in the
    // first frame reads "frame 1".
    auto problem = [&](const std::string& what, uint16_t depth) {
        m_problems.push_back("frame " + std::to_string(m_frame + 1) + ", offset " + std::to_string(tag.offset)
            + ": " + what + " at depth " + std::to_string(depth));
    };
    // A removal may name a character as well as a depth. If the name does not match, the item
    // stays in place.
    if (const SwfRemove* r = tag.as<SwfRemove>()) {
        auto it = m_items.find(r->depth);
        if (it == m_items.end())
            problem("remove of an empty depth", r->depth);
        else if (r->characterId && *r->characterId != it->second.characterId)
            problem(
                "remove names character " + std::to_string(*r->characterId) + " but another is", r->depth);
        else
            m_items.erase(it);
        return;
    }
    const SwfPlace* p = tag.as<SwfPlace>();
    if (!p)
        return;
    auto it = m_items.find(p->depth);
    SwfDisplayItem item;
    if (p->version == 1 || !p->move) {
        // A new placement: PlaceObject replaces, PlaceObject2 wants a free depth.
        if (!p->characterId)
            return problem("place without a character", p->depth);
        if (p->version == 2 && it != m_items.end())
            return problem("place on an occupied depth", p->depth);
    } else {
        if (it == m_items.end())
            return problem("move of an empty depth", p->depth);
        // A move starts from the present item, so fields the tag leaves out keep their values. A
        // new character restarts at ratio 0 unless the tag brings its own ratio below.
        item = it->second;
        if (p->characterId)
            item.ratio = 0;
    }
    if (p->characterId)
        item.characterId = *p->characterId;
    if (p->matrix)
        item.matrix = *p->matrix;
    if (p->cxform)
        item.cxform = p->cxform;
    if (p->ratio)
        item.ratio = *p->ratio;
    if (p->name)
        item.name = *p->name;
    if (p->clipDepth)
        item.clipDepth = *p->clipDepth;
    m_items[p->depth] = item;
}

std::map<uint16_t, uint16_t> swfIdsAfterFrame(
    const SwfFile& file, size_t frame, std::vector<std::string>* problems)
{
    SwfDisplayList list(file);
    // Frame 0 takes no step and gives an empty map. A movie that ends early leaves the state of
    // its last frame.
    while (list.frame() < frame && list.step()) { }
    if (problems) {
        *problems = list.problems();
        if (list.frame() < frame)
            problems->push_back("the movie has only " + std::to_string(list.frame()) + " frames");
    }
    return list.ids();
}

} // namespace kvtest
