// The register of the program's profile values: every value of the sections
// `config` and `application` that the capture, the export and the shell read
// or write, with its type and default, as one table. Code reads and writes
// these values through the typed accessors below, so a name, type or default
// is stated once.
//
// Values whose default is decided when they are read (a folder, the display
// driver's level) are marked Computed; the reader passes that default. A value
// that nothing reads is WrittenOnly; a binary value without a default is
// Absent. All functions may be called from any thread (the profile locks).
#pragma once

#include "platform/profile.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class SettingType : uint8_t { Int, String, Binary };
enum class SettingDefault : uint8_t { Fixed, Computed, WrittenOnly, Absent };

struct IntSetting {
    std::string_view section;
    std::string_view name;
    int defaultValue = 0;
    SettingDefault kind = SettingDefault::Fixed;
};

struct StringSetting {
    std::string_view section;
    std::string_view name; // "%d" in a numbered value's name stands for its number
    std::string_view defaultValue;
    SettingDefault kind = SettingDefault::Fixed;
    // Where two readers use different defaults: the other reader's, in words.
    std::string_view otherDefault = {};
};

struct BinarySetting {
    std::string_view section;
    std::string_view name;
};

// One row of the register.
struct SettingEntry {
    std::string_view section;
    std::string_view name;
    SettingType type;
    SettingDefault kind;
    int intDefault = 0;
    std::string_view textDefault;
    std::string_view otherDefault;

    constexpr SettingEntry(const IntSetting& s)
        : section(s.section)
        , name(s.name)
        , type(SettingType::Int)
        , kind(s.kind)
        , intDefault(s.defaultValue)
    {
    }
    constexpr SettingEntry(const StringSetting& s)
        : section(s.section)
        , name(s.name)
        , type(SettingType::String)
        , kind(s.kind)
        , textDefault(s.defaultValue)
        , otherDefault(s.otherDefault)
    {
    }
    constexpr SettingEntry(const BinarySetting& s)
        : section(s.section)
        , name(s.name)
        , type(SettingType::Binary)
        , kind(SettingDefault::Absent)
    {
    }
};

namespace setting {

using enum SettingDefault;
inline constexpr std::string_view app = kProfileApplication;
inline constexpr std::string_view cfg = kProfileConfig;

// Hotkeys, rate and sound of recordings started by the hotkey.
inline constexpr IntSetting begin_ac { app, "begin_ac", 2 }; // start/stop modifiers: Alt
inline constexpr IntSetting begin_key { app, "begin_key", 83 }; // S
inline constexpr IntSetting end_ac { app, "end_ac", 2 }; // pause/resume modifiers: Alt
inline constexpr IntSetting end_key { app, "end_key", 80 }; // P
inline constexpr IntSetting is_record_sound { app, "is_record_sound", 0 };
inline constexpr IntSetting capture_rate { app, "capture_rate", 5 }; // frames per second
// The running instance and the project path handed over to it (a file name,
// see WriteFileNameSetting).
inline constexpr BinarySetting one { app, "one" };
inline constexpr StringSetting ddefilename { app, "ddefilename", "" };
// Root folder of the projects (a file name, see WriteFileNameSetting).
inline constexpr StringSetting default_project_dir { app, "default_project_dir", "", Computed,
    "\"c:\\\" in the export dialogs; the user's documents folder in the Open dialog" };
// Recent projects: recent_file_0 is the oldest (file names, see
// WriteFileNameSetting).
inline constexpr IntSetting recent_num { app, "recent_num", 0 };
inline constexpr StringSetting recent_file { app, "recent_file_%d", "" };

// Start-up.
inline constexpr StringSetting vertion { cfg, "vertion", "1.00" };
inline constexpr IntSetting ppt_mode { cfg, "ppt_mode", 0 };
inline constexpr StringSetting default_dir { cfg, "default_dir", "", Computed }; // the program folder
// Capture.
inline constexpr IntSetting capture_type { cfg, "capture_type", 0 };
inline constexpr IntSetting offscreen_vmem { cfg, "offscreen_vmem", 1 };
inline constexpr IntSetting capture_mode { cfg, "capture_mode", 0 };
inline constexpr IntSetting capture_rect_left { cfg, "capture_rect_left", 0, WrittenOnly };
inline constexpr IntSetting capture_rect_top { cfg, "capture_rect_top", 0, WrittenOnly };
inline constexpr IntSetting capture_rect_right { cfg, "capture_rect_right", 0, WrittenOnly };
inline constexpr IntSetting capture_rect_bottom { cfg, "capture_rect_bottom", 0, WrittenOnly };
inline constexpr IntSetting record_sound { cfg, "record_sound", 0 };
inline constexpr IntSetting record_tips { cfg, "record_tips", 1 };
inline constexpr IntSetting ezmode { cfg, "ezmode", 0 };
// Wayland sessions: the desktop portal's tokens for the last screen and the
// last window chosen, so that the next recording of that kind does not ask.
inline constexpr StringSetting cast_token_screen { cfg, "cast_token_screen", "" };
inline constexpr StringSetting cast_token_window { cfg, "cast_token_window", "" };
// Microphone.
inline constexpr IntSetting ex_wavesound { cfg, "ex_wavesound", 1 };
inline constexpr IntSetting ex_nfrequency { cfg, "ex_nfrequency", 22050 };
inline constexpr IntSetting ex_nbits { cfg, "ex_nbits", 16 };
// Desktop effects switched off while recording.
inline constexpr IntSetting all_effects { cfg, "all_effects", 0 };
inline constexpr IntSetting menu_fade { cfg, "menu_fade", 1 };
inline constexpr IntSetting menu_shadow { cfg, "menu_shadow", 1 };
inline constexpr IntSetting combox_anim { cfg, "combox_anim", 1 };
inline constexpr IntSetting listbox_anum { cfg, "listbox_anum", 1 };
inline constexpr IntSetting gradient_bar { cfg, "gradient_bar", 0 };
inline constexpr IntSetting tooltip_anim { cfg, "tooltip_anim", 1 };
inline constexpr IntSetting menu_anim { cfg, "menu_anim", 1 };
// The display driver's current level (-1 when it is not known).
inline constexpr IntSetting acceleration_level { cfg, "acceleration_level", -1, Computed };
// Sound playback engine.
inline constexpr IntSetting s_volume { cfg, "s_volume", 100 };
inline constexpr IntSetting s_khz { cfg, "s_khz", 22 };
inline constexpr IntSetting s_loadas8bit { cfg, "s_loadas8bit", 0 };
inline constexpr IntSetting s_mixahead { cfg, "s_mixahead", 20 };
inline constexpr IntSetting s_show { cfg, "s_show", 0 };
inline constexpr IntSetting s_testsound { cfg, "s_testsound", 0 };
inline constexpr IntSetting s_primary { cfg, "s_primary", 0 };
// SWF export.
inline constexpr IntSetting swf_quality { cfg, "swf_quality", 1 };
inline constexpr IntSetting swf_smooth { cfg, "swf_smooth", 1 };
inline constexpr IntSetting swf_ver { cfg, "swf_ver", 0 };
inline constexpr IntSetting swf_zip { cfg, "swf_zip", 0 };
inline constexpr IntSetting swf_auto { cfg, "swf_auto", 0 };
inline constexpr IntSetting swf_top { cfg, "swf_top", 0 };
inline constexpr IntSetting swf_pal { cfg, "swf_pal", 0 };
// Projector.
inline constexpr IntSetting swf2exe_fullscreen { cfg, "swf2exe_fullscreen", 0 };
inline constexpr IntSetting swf2exe_showmenu { cfg, "swf2exe_showmenu", 1 };
inline constexpr IntSetting swf2exe_play { cfg, "swf2exe_play", 1 };
inline constexpr IntSetting swf2exe_loop { cfg, "swf2exe_loop", 1 };
inline constexpr IntSetting swf2exe_100 { cfg, "swf2exe_100", 1 };
// AVI export.
inline constexpr IntSetting avi_sel { cfg, "avi_sel", 0 };
inline constexpr IntSetting avi_quality { cfg, "avi_quality", 100 };
inline constexpr IntSetting avi_cursor { cfg, "avi_cursor", 1 };
inline constexpr IntSetting avi_audio { cfg, "avi_audio", 1 };
// GIF export.
inline constexpr IntSetting gif_pal { cfg, "gif_pal", 0 };
inline constexpr IntSetting gif_cursor { cfg, "gif_cursor", 1 };
// Slide-show recording; ppt_left, ppt_top and the handshake values are also
// written by the presentation add-in in its own process (sync() first).
// The root folder of slide-show projects (a file name, see
// WriteFileNameSetting); by default the user's documents folder.
inline constexpr StringSetting ppt_dir { cfg, "ppt_dir", "", Computed };
inline constexpr IntSetting ppt_fullscreen { cfg, "ppt_fullscreen", 0 };
inline constexpr IntSetting ppt_left { cfg, "ppt_left", 0 };
inline constexpr IntSetting ppt_top { cfg, "ppt_top", 0 };
inline constexpr IntSetting ppt_width { cfg, "ppt_width", 640 };
inline constexpr IntSetting ppt_height { cfg, "ppt_height", 480 };
inline constexpr IntSetting ppt_hidemouse { cfg, "ppt_hidemouse", 1 };
inline constexpr IntSetting ppt_record { cfg, "ppt_record", 0 };
inline constexpr IntSetting ppt_run { cfg, "ppt_run", 0, WrittenOnly };
inline constexpr IntSetting ppt_show_note { cfg, "ppt_show_note", 1 };
inline constexpr IntSetting ppt_showmode { cfg, "ppt_showmode", 0 };

} // namespace setting

// Every row of the register, in the order above.
std::span<const SettingEntry> SettingsRegister();

// Reads through the installed profile. A missing value, or one of the wrong
// kind, reads as the register's default; a Computed value as computedDefault.
int ReadSetting(const IntSetting& s);
int ReadSetting(const IntSetting& s, int computedDefault);
std::string ReadSetting(const StringSetting& s);
std::string ReadSetting(const StringSetting& s, std::string_view computedDefault);
// False, leaving data unchanged, when the value is missing or not binary.
bool ReadSetting(const BinarySetting& s, std::vector<uint8_t>& data);

// The same with a profile of the caller's.
int ReadSetting(const Profile& p, const IntSetting& s);
bool WriteSetting(Profile& p, const IntSetting& s, int value);

// Write through the installed profile; true when the file was saved.
bool WriteSetting(const IntSetting& s, int value);
bool WriteSetting(const StringSetting& s, std::string_view value);
bool WriteSetting(const BinarySetting& s, std::span<const uint8_t> data);

// A numbered value ("recent_file_%d" with number 3 is "recent_file_3").
std::string SettingName(const StringSetting& s, int number);
std::string ReadSetting(const StringSetting& s, int number);
bool WriteSetting(const StringSetting& s, int number, std::string_view value);

// A value that holds a file or folder name, whose bytes need not be UTF-8.
// A UTF-8 name is stored as text, as WriteSetting stores it; any other as a
// binary value of its bytes, which text would not keep (an older Kelvo reads
// that one as the default). Reading takes either form; without a value, or
// with a damaged one (holding a zero byte, which no name does), it gives
// computedDefault.
std::string ReadFileNameSetting(const StringSetting& s, std::string_view computedDefault);
bool WriteFileNameSetting(const StringSetting& s, std::string_view fileName);
// The same for a numbered value; its default is the setting's own.
std::string ReadFileNameSetting(const StringSetting& s, int number);
bool WriteFileNameSetting(const StringSetting& s, int number, std::string_view fileName);

} // namespace kv
