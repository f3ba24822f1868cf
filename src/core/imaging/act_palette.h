// The current palette: 256 colours (red, green, blue) shared by the whole
// program and used by every reduction to 8 bits, and its files in the
// 768-byte ".act" form (entry 0 first, no header).
//
// The palette lives from start-up to exit; selecting one overwrites it in
// place. Every function may be called from any thread: the palette is guarded
// by a lock, and readers take a copy, so a reduction running while another
// thread selects a palette sees either the old or the new colours, never a mix
// within one read.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace kv {

using ActPalette = std::array<uint8_t, 768>;

// The built-in tables: "windows" and "mac".
const ActPalette& builtin_palette_windows();
const ActPalette& builtin_palette_mac();

// Fills the current palette with the "windows" table. Returns 1.
int act_palette_init();
// Restores the start-up contents ("windows").
void act_palette_free();

// The palette that the bytes of an .act file give over base: the first 768
// bytes replace base's entries, a shorter file only the entries it holds.
ActPalette act_palette_parse(std::span<const uint8_t> bytes, const ActPalette& base);

// Reads up to 768 bytes of the file into the current palette (a short file
// fills only the entries it holds). 0 when the file does not open, else 1.
int act_palette_load(const std::filesystem::path& path);
// Writes the 768 bytes (through a temporary file beside it). 0 when it cannot
// be written, else 1.
int act_palette_save(const std::filesystem::path& path);

// Selects a palette by name and returns a copy of the current palette after
// it: an empty name or "current" changes nothing; "windows" and "mac" (exact,
// case-sensitive) copy the built-in table; anything else is a file path read
// with act_palette_load (a file that does not open changes nothing).
ActPalette act_palette_select(std::string_view name);

// A copy of the current palette.
ActPalette act_palette_current();
// Replaces the whole palette, or one entry (index 0 to 255).
void act_palette_set(const ActPalette& palette);
void act_palette_set_entry(int index, uint8_t red, uint8_t green, uint8_t blue);

} // namespace kv
