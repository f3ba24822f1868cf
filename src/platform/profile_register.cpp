/*
 * Connects the setting constants to the profile: an accessor takes a setting's section and name
 * and forwards them to the Profile function of the matching type, with the setting's own default
 * or one the caller computed. Except where the caller passes a profile, the installed one is
 * looked up on each call, so setProfile takes effect at the next read or write. File names go
 * through readFileName and writeFileName, which deal with both text and binary storage.
 */
#include "platform/profile_register.h"

#include "platform/text_codec.h"

#include <array>

namespace kv {

namespace {

using namespace setting;

// Each constant converts to a row through one of SettingEntry's constructors, which fixes its
// type. The accessors don't consult this table: a setting left out here still reads and writes,
// but is absent from SettingsRegister. Keep the order of the header.
constexpr std::array kRegister = std::to_array<SettingEntry>({
    begin_ac,
    begin_key,
    end_ac,
    end_key,
    is_record_sound,
    capture_rate,
    one,
    ddefilename,
    default_project_dir,
    recent_num,
    recent_file,
    vertion,
    ppt_mode,
    default_dir,
    capture_type,
    offscreen_vmem,
    capture_mode,
    capture_rect_left,
    capture_rect_top,
    capture_rect_right,
    capture_rect_bottom,
    record_sound,
    record_tips,
    ezmode,
    cast_token_screen,
    cast_token_window,
    ex_wavesound,
    ex_nfrequency,
    ex_nbits,
    all_effects,
    menu_fade,
    menu_shadow,
    combox_anim,
    listbox_anum,
    gradient_bar,
    tooltip_anim,
    menu_anim,
    acceleration_level,
    s_volume,
    s_khz,
    s_loadas8bit,
    s_mixahead,
    s_show,
    s_testsound,
    s_primary,
    swf_quality,
    swf_smooth,
    swf_ver,
    swf_zip,
    swf_auto,
    swf_top,
    swf_pal,
    swf2exe_fullscreen,
    swf2exe_showmenu,
    swf2exe_play,
    swf2exe_loop,
    swf2exe_100,
    avi_sel,
    avi_quality,
    avi_cursor,
    avi_audio,
    gif_pal,
    gif_cursor,
    ppt_dir,
    ppt_fullscreen,
    ppt_left,
    ppt_top,
    ppt_width,
    ppt_height,
    ppt_hidemouse,
    ppt_record,
    ppt_run,
    ppt_show_note,
    ppt_showmode,
});

} // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const SettingEntry> SettingsRegister()
{
    return kRegister;
}

int ReadSetting(const IntSetting& s)
{
    return ReadSetting(profile(), s);
}

int ReadSetting(const Profile& p, const IntSetting& s)
{
    return p.GetProfileInt(s.section, s.name, s.defaultValue);
}

bool WriteSetting(Profile& p, const IntSetting& s, int value)
{
    return p.WriteProfileInt(s.section, s.name, value);
}

// The number is a default here, while in the StringSetting overload it selects a numbered value.
// The setting's own defaultValue is ignored.
int ReadSetting(const IntSetting& s, int computedDefault)
{
    return profile().GetProfileInt(s.section, s.name, computedDefault);
}

std::string ReadSetting(const StringSetting& s)
{
    return profile().GetProfileString(s.section, s.name, s.defaultValue);
}

std::string ReadSetting(const StringSetting& s, std::string_view computedDefault)
{
    return profile().GetProfileString(s.section, s.name, computedDefault);
}

bool ReadSetting(const BinarySetting& s, std::vector<uint8_t>& data)
{
    return profile().GetProfileBinary(s.section, s.name, data);
}

bool WriteSetting(const IntSetting& s, int value)
{
    return profile().WriteProfileInt(s.section, s.name, value);
}

bool WriteSetting(const StringSetting& s, std::string_view value)
{
    return profile().WriteProfileString(s.section, s.name, value);
}

bool WriteSetting(const BinarySetting& s, std::span<const uint8_t> data)
{
    return profile().WriteProfileBinary(s.section, s.name, data);
}

std::string SettingName(const StringSetting& s, int number)
{
    std::string name(s.name);
    // Only the first "%d" is replaced: in "recent_file_%d" it is found at 12, and number 12 gives
    // "recent_file_12". A name without it comes back unchanged, so all numbers would then share
    // one value.
    if (const size_t at = name.find("%d"); at != std::string::npos)
        name.replace(at, 2, std::to_string(number));
    return name;
}

std::string ReadSetting(const StringSetting& s, int number)
{
    return profile().GetProfileString(s.section, SettingName(s, number), s.defaultValue);
}

bool WriteSetting(const StringSetting& s, int number, std::string_view value)
{
    return profile().WriteProfileString(s.section, SettingName(s, number), value);
}

namespace {

// No file name holds a zero byte: a value with one is damaged (a name cut
// there would lead elsewhere) and reads as the default, as a value of the
// wrong kind does.
std::string readFileName(std::string_view section, const std::string& name, std::string_view fallback)
{
    std::string value;
    // Binary is tried first because a false result means only that no binary value exists; the
    // name may still be stored as text, and the text read supplies the fallback.
    if (std::vector<uint8_t> bytes; profile().GetProfileBinary(section, name, bytes))
        value.assign(bytes.begin(), bytes.end());
    else
        value = profile().GetProfileString(section, name, fallback);
    if (value.find('\0') != std::string::npos)
        return std::string(fallback);
    return value;
}

bool writeFileName(std::string_view section, const std::string& name, std::string_view fileName)
{
    // The bytes 63 61 66 E9 are not UTF-8, as E9 needs two more bytes after it, so they go out as
    // binary. Both branches use the same section and name, which is why the reader must accept
    // either form.
    if (isValidUtf8(fileName))
        return profile().WriteProfileString(section, name, fileName);
    return profile().WriteProfileBinary(
        section, name, std::span(reinterpret_cast<const uint8_t*>(fileName.data()), fileName.size()));
}

} // namespace

std::string ReadFileNameSetting(const StringSetting& s, std::string_view computedDefault)
{
    return readFileName(s.section, std::string(s.name), computedDefault);
}

bool WriteFileNameSetting(const StringSetting& s, std::string_view fileName)
{
    return writeFileName(s.section, std::string(s.name), fileName);
}

std::string ReadFileNameSetting(const StringSetting& s, int number)
{
    return readFileName(s.section, SettingName(s, number), s.defaultValue);
}

bool WriteFileNameSetting(const StringSetting& s, int number, std::string_view fileName)
{
    return writeFileName(s.section, SettingName(s, number), fileName);
}

} // namespace kv
