/*
 * Moves the options pages' values between the settings and plain structs. Each page has a load, a
 * store for the values confirmed with it, and a restore for the few settings the store leaves out.
 * A restore needs the struct as it was loaded, since it writes those fields back.
 */
#include "dialogs/options/options_values.h"

#include "dialogs/capture/capture_choices.h"
#include "platform/profile_register.h"

#include <algorithm>

namespace kv {

RecordPageValues LoadRecordPageValues()
{
    RecordPageValues v;
    v.recordTips = ReadSetting(setting::record_tips);
    v.recordSound = ReadSetting(setting::record_sound);
    v.captureType = ReadSetting(setting::capture_type);
    v.beginAc = ReadSetting(setting::begin_ac);
    v.beginKey = ReadSetting(setting::begin_key);
    v.endAc = ReadSetting(setting::end_ac);
    v.endKey = ReadSetting(setting::end_key);
    v.isRecordSound = ReadSetting(setting::is_record_sound);
    // Capped at the top so that the value fits the slider; the lower end is taken as stored.
    v.captureRate = std::min(ReadSetting(setting::capture_rate), kRateSliderMax);
    return v;
}

// Leaves out recordTips and recordSound, which RestoreRecordPageTips handles.
void StoreRecordPageValues(const RecordPageValues& v)
{
    WriteSetting(setting::capture_type, v.captureType);
    WriteSetting(setting::begin_ac, v.beginAc);
    WriteSetting(setting::begin_key, v.beginKey);
    WriteSetting(setting::end_ac, v.endAc);
    WriteSetting(setting::end_key, v.endKey);
    WriteSetting(setting::is_record_sound, v.isRecordSound);
    WriteSetting(setting::capture_rate, v.captureRate);
}

void RestoreRecordPageTips(const RecordPageValues& v)
{
    // Compares with the current setting first, so an unchanged one is not written again. Each of
    // the two is decided separately.
    if (ReadSetting(setting::record_tips) != v.recordTips)
        WriteSetting(setting::record_tips, v.recordTips);
    if (ReadSetting(setting::record_sound) != v.recordSound)
        WriteSetting(setting::record_sound, v.recordSound);
}

PowerPointPageValues LoadPowerPointPageValues(const std::string& documents)
{
    PowerPointPageValues v;
    v.width = ReadSetting(setting::ppt_width);
    v.height = ReadSetting(setting::ppt_height);
    v.fullScreen = ReadSetting(setting::ppt_fullscreen);
    v.hideMouse = ReadSetting(setting::ppt_hidemouse);
    // Two modes are known here, so a stored 5 becomes 1 and a stored -1 becomes 0.
    v.showMode = std::clamp(ReadSetting(setting::ppt_showmode), 0, 1);
    v.showNote = ReadSetting(setting::ppt_show_note);
    v.folder = ReadFileNameSetting(setting::ppt_dir, documents);
    return v;
}

// Neither folder nor showNote is written here, although both are loaded; RestorePowerPointPageNote
// covers showNote.
void StorePowerPointPageValues(const PowerPointPageValues& v)
{
    WriteSetting(setting::ppt_width, v.width);
    WriteSetting(setting::ppt_height, v.height);
    // The two switches are stored as the numbers 1 and 0.
    WriteSetting(setting::ppt_fullscreen, v.fullScreen ? 1 : 0);
    WriteSetting(setting::ppt_hidemouse, v.hideMouse ? 1 : 0);
    WriteSetting(setting::ppt_showmode, v.showMode);
}

void RestorePowerPointPageNote(const PowerPointPageValues& v)
{
    // Puts back the note setting held in v, and writes it when the current one differs.
    if (ReadSetting(setting::ppt_show_note) != v.showNote)
        WriteSetting(setting::ppt_show_note, v.showNote);
}

} // namespace kv
