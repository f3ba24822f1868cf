// The header of a project file: every field before the cursor track, with the
// version gates that decide which of them an older file holds.
//
// The header is the first part of the project document (glimpser derives from
// it) and is also read alone where only the start of a file is wanted.
#pragma once

#include "core/document/archive_version.h"
#include "platform/geom.h"

#include <cstdint>
#include <string>

namespace kv {

class Archive;

constexpr int32_t kProjectMagic = 481569;

// The loading-screen (preloader) settings. Colours are popup values:
// colour (0x00BBGGRR) × 256 + 255.
struct layout_block {
    uint32_t fill_colour = 0xFFFFFFFF;
    uint32_t spare_colour_1 = 0xC0C0C0FF; // kept and stored, no other use
    uint32_t border_colour = 0x000000FF;
    uint32_t spare_colour_2 = 0x000000FF; // kept and stored, no other use
    uint32_t spare_colour_3 = 0xFF0000FF; // kept and stored, no other use
    int32_t style = 1; // background style 1 to 6
    int32_t alpha = 0; // 1 when the "Alpha" option is on
    int32_t percentage = 100; // 1 to 100, loaded before the movie plays

    friend bool operator==(const layout_block&, const layout_block&) = default;
};

struct ProjectHeader {
    int32_t magic = kProjectMagic;
    // The file's version while reading; kCurrentFileVersion in memory otherwise.
    int32_t version = kCurrentFileVersion;
    uint8_t reserved = 0; // kept, copied and stored; no other use
    // Bit 0: the pointer shadow was on when the recording started; the views
    // then draw the recorded pointer 3 pixels further right and down.
    int32_t record_flags = 0;
    Rect screen_rect; // the whole screen when the recording started
    Rect capture_rect; // the recorded area, screen coordinates
    uint32_t start_time = 0; // ms on the recording clock, multiple of 100
    uint32_t end_time = 0;
    std::string name; // the project file is name + extension
    std::string folder; // folder of the project file, no trailing separator
    std::string extension; // with the dot; empty means ".kvr"
    double play_speed = 1.0;
    std::string author;
    std::string description;
    // 0: draw the recorded pointer shapes; N: the picture "images/curN_0.tga"
    // of the program folder instead.
    uint8_t cursor_style = 0;
    // File name, without folder, of the microphone recording made with the
    // capture; empty when there is none. Held whole, however long.
    std::string sound_file;
    Rect canvas_rect; // the movie's visible area, screen coordinates
    Colour background_colour { 0xFFFFFF };
    uint8_t loading_screen_on = 0; // the settings below are stored only when set
    layout_block loading_screen;
    uint8_t control_bar_style = 2; // 0 none, 1 to 3 the bar styles
    int32_t preload_percent = 10; // 0 means no loading screen
};

// The header fields as a file of the given version holds them, magic number
// and version excepted (the caller has read or written those: they decide
// whether and how the rest is read). Reading applies the defaults of fields an
// older file lacks and rounds the times down; writing always writes every
// field (a version-20 header), times rounded down. A sound file name that
// names anything but a file of the project's own folder is read as empty.
// Throws ArchiveException when the data ends early.
void serializeHeaderFields(Archive& ar, ProjectHeader& header, int32_t version);

} // namespace kv
