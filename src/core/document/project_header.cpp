#include "core/document/project_header.h"

#include "core/document/mouse_item.h"
#include "platform/archive.h"

namespace kv {
namespace {

void ioTime(Archive& ar, uint32_t& t)
{
    if (ar.isStoring()) {
        ar.writeUInt32(round_down_100(t));
    } else {
        t = round_down_100(ar.readUInt32());
    }
}

// The settings in file order: the third and fifth colours and the last two
// ints are stored the other way round from their declaration.
void ioLayoutBlock(Archive& ar, layout_block& b)
{
    ar.io(b.fill_colour);
    ar.io(b.spare_colour_1);
    ar.io(b.border_colour);
    ar.io(b.spare_colour_3);
    ar.io(b.spare_colour_2);
    ar.io(b.style);
    ar.io(b.percentage);
    ar.io(b.alpha);
}

// A name that stays inside the project's folder: no folder part, not "." or "..".
bool isPlainFileName(const std::string& name)
{
    return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

} // namespace

void serializeHeaderFields(Archive& ar, ProjectHeader& h, int32_t version)
{
    const int32_t v = ar.isStoring() ? kCurrentFileVersion : version;
    ar.io(h.reserved);
    ar.io(h.record_flags);
    ar.io(h.screen_rect);
    ar.io(h.capture_rect);
    ioTime(ar, h.start_time);
    ioTime(ar, h.end_time);
    ar.io(h.name);
    ar.io(h.folder);
    if (v >= kPlaySpeedFromV)
        ar.io(h.play_speed);
    if (v >= kAuthorFromV) {
        ar.io(h.author);
        ar.io(h.description);
        ar.io(h.cursor_style);
    }
    if (ar.isStoring()) {
        ar.writeShortText(h.sound_file);
    } else {
        h.sound_file = ar.readShortText();
        if (!isPlainFileName(h.sound_file))
            h.sound_file.clear();
    }
    if (v >= kCanvasFromV) {
        ar.io(h.canvas_rect);
        ar.io(h.background_colour.value);
        ar.io(h.loading_screen_on);
        if (h.loading_screen_on != 0)
            ioLayoutBlock(ar, h.loading_screen);
        ar.io(h.control_bar_style);
    } else {
        h.canvas_rect = h.capture_rect;
        h.background_colour = Colour { 0xFFFFFF };
    }
    if (v >= kPreloadFromV)
        ar.io(h.preload_percent);
}

} // namespace kv
