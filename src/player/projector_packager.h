// ProjectorPackager turns an SWF file into a stand-alone projector: a copy of
// the kvplayer program with the movie's block and trailer appended
// (player/projector_block.h), made executable (0755).
//
// The projector is written to a temporary file beside the target, made
// executable and renamed over it only when every step succeeded: a missing or
// damaged SWF, an unreadable player program, a failed write or permission
// change leaves no new file and an existing file untouched. The movie's own
// file is never replaced. Plain functions, any thread.
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kv {

// The five options of the projector dialog.
struct ProjectorOptions {
    bool fullScreen = false;
    bool showMenu = true;
    bool play = true;
    bool loop = true;
    bool actualSize = true;

    uint32_t flags() const;
};

struct ProjectorRequest {
    std::filesystem::path stub; // the kvplayer program
    std::filesystem::path swf;
    std::filesystem::path exe;
    std::string caption; // UTF-8
    uint32_t flags = 0;
};

class ProjectorPackager {
public:
    // Empty when the caption fits the length byte, else the message for the user.
    static std::string CheckCaption(std::string_view caption);
    // Empty when the bytes look like a whole SWF file (signature "FWS", "CWS"
    // or "ZWS", a version and a length field that the bytes can hold), else
    // what is wrong with them.
    static std::string CheckSwf(std::span<const uint8_t> bytes);
    // Empty when the projector may be written to exe, else the message for
    // the user (translated): exe is the movie's own file, by any path or
    // link. A file that is not there yet is no movie's.
    static std::string CheckOutput(const std::filesystem::path& swf, const std::filesystem::path& exe);
    // Builds the projector; the result's error is the message for the user.
    static FileResult Build(const ProjectorRequest& request);
};

// The proposals of the SWF file's browse button: the same path without its
// extension (a program file has none here; a movie without one gets
// "_projector" added, so that the projector never replaces it), and the
// file's name without extension.
std::filesystem::path ProposedProjectorPath(const std::filesystem::path& swf);
std::string ProposedProjectorCaption(const std::filesystem::path& swf);

} // namespace kv

namespace kv {

class Profile;

// The dialog's five options as the profile (section `config`) keeps them:
// swf2exe_fullscreen (default 0), swf2exe_showmenu, swf2exe_play,
// swf2exe_loop and swf2exe_100 (default 1 each).
ProjectorOptions LoadProjectorOptions(const Profile& profile);
void SaveProjectorOptions(Profile& profile, const ProjectorOptions& options);

} // namespace kv
