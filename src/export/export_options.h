// The options of the SWF export dialog as the profile keeps them (section
// "config"), and what they mean for a job.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class glimpser;
class Profile;
struct WorkerJob;

struct ExportSwfOptions {
    int quality = 1; // swf_quality: 1 high graphics quality, 0 low
    int palette = 0; // swf_pal: the palette of the low quality, 0 to 7
    int smooth = 1; // swf_smooth: smooth mouse track
    int compressor = 0; // swf_ver: 0 standard, 1 screen video
    int compress = 0; // swf_zip: the compressed SWF form
    int playbarTop = 0; // swf_top
    int autoStop = 0; // swf_auto

    // The stored values with their defaults; a stored compressor above 1
    // means the standard one, a play-bar-on-top value other than 1 means 0.
    static ExportSwfOptions Load(const Profile& profile);
    void Save(Profile& profile) const;
};

// The proposed movie: the project's folder / (name + ".swf").
std::filesystem::path DefaultSwfPath(const glimpser& project);

// Fills the job's options from the dialog's choices.
void ApplyExportOptions(const ExportSwfOptions& options, WorkerJob& job);

} // namespace kv
