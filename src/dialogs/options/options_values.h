// The Options sheet's settings as plain values: what its recording page and
// its presentation page read from the profile when they open and write back
// on OK. Any thread; touches only the profile.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The presentation add-in's request to bring its options sheet (a start with
// -ppAddinConfig) to the front; both parameters 0.
inline constexpr uint32_t WM_KV_ADDIN_RAISE = 0x721;

// The recording page ("Kelvaro").
struct RecordPageValues {
    // As stored. The page's two grabber buttons stand for 0 and 1; any other
    // value checks neither and is kept as it is unless one is clicked.
    int captureType = 0;
    int beginAc = 2; // start/stop modifier code
    int beginKey = 83; // start/stop virtual key
    int endAc = 2; // pause/resume modifier code
    int endKey = 80; // pause/resume virtual key
    int isRecordSound = 0;
    int captureRate = 5; // frames per second, at most 10
    // The two values the page's check boxes write at the click, as they were
    // when it opened (Cancel puts them back).
    int recordTips = 1;
    int recordSound = 0;
};

RecordPageValues LoadRecordPageValues();
// OK: `capture_type` and the six recording values of section `application`.
void StoreRecordPageValues(const RecordPageValues& values);
// Cancel: `record_tips` and `record_sound` as they were when the page opened.
void RestoreRecordPageTips(const RecordPageValues& values);

// The presentation page ("PowerPoint").
struct PowerPointPageValues {
    int width = 640; // pixels
    int height = 480;
    int fullScreen = 0;
    int hideMouse = 1;
    int showMode = 0; // 0 start with the show, 1 start with the hotkey
    int showNote = 1; // as it was when the page opened (Cancel puts it back)
    std::string folder; // `ppt_dir`, written at once by Browse
};

// documents: the folder `ppt_dir` defaults to. A show mode above 1 reads as
// 1, a negative one as 0.
PowerPointPageValues LoadPowerPointPageValues(const std::string& documents);
// OK: `ppt_width`, `ppt_height`, `ppt_fullscreen`, `ppt_hidemouse` (0 or 1)
// and `ppt_showmode`.
void StorePowerPointPageValues(const PowerPointPageValues& values);
// Cancel: `ppt_show_note` as it was when the page opened.
void RestorePowerPointPageNote(const PowerPointPageValues& values);

} // namespace kv
