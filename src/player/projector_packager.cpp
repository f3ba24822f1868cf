/*
 * Checks a movie and a caption, joins player program, block and trailer into one executable file,
 * and keeps the user's choices for it in the profile. The checks return their message as text,
 * empty meaning passed, and Build turns the first message it gets into its failure. Build finishes
 * its checks and reads before it sets up the output, so a refused movie or caption ends the work
 * early. The proposals are computed from the path alone, and loading and saving walk one shared
 * table.
 */
#include "player/projector_packager.h"

#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/shown_name.h"
#include "player/projector_block.h"

#include <system_error>
#include <vector>

namespace kv {

uint32_t ProjectorOptions::flags() const
{
    // The default options give 2 + 4 + 8 + 16 = 30, the same value as kProjectorDefaultFlags.
    return (fullScreen ? kProjectorFullScreen : 0) | (showMenu ? kProjectorShowMenu : 0)
        | (play ? kProjectorPlay : 0) | (loop ? kProjectorLoop : 0) | (actualSize ? kProjectorActualSize : 0);
}

std::string ProjectorPackager::CheckCaption(std::string_view caption)
{
    if (caption.size() <= kMaxProjectorCaption)
        return {};
    return "The caption is too long: a projector's caption can have at most "
        + std::to_string(kMaxProjectorCaption) + " bytes (this one has " + std::to_string(caption.size())
        + ").";
}

std::string ProjectorPackager::CheckSwf(std::span<const uint8_t> bytes)
{
    // The signature and the length field read below lie within these eight bytes.
    if (bytes.size() < 8)
        return "it is too short to be a Flash movie";
    const bool plain = bytes[0] == 'F', packed = bytes[0] == 'C' || bytes[0] == 'Z';
    if (!(plain || packed) || bytes[1] != 'W' || bytes[2] != 'S')
        return "it is not a Flash movie";
    // The bytes 1E 00 00 00 give 30. In a compressed movie the field counts the unpacked size, so
    // it is compared with the file's size only for a plain one.
    const uint32_t length
        = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
    // A plain movie holds exactly its length field; a compressed one holds
    // less, but never just its header.
    if ((plain && length > bytes.size()) || length <= 8 || (packed && bytes.size() <= 8))
        return "the movie is cut short or damaged";
    return {};
}

std::string ProjectorPackager::CheckOutput(const std::filesystem::path& swf, const std::filesystem::path& exe)
{
    // Not the same file when either is missing (the error code says so).
    std::error_code ec;
    if (!std::filesystem::equivalent(swf, exe, ec))
        return {};
    return Translated("The projector cannot be written over its own movie:") + "\n" + ShownName(exe.string());
}

FileResult ProjectorPackager::Build(const ProjectorRequest& request)
{
    // MakeProjectorBlock gives an empty block for a longer caption, and a projector with an empty
    // block would play the default movie.
    if (std::string e = CheckCaption(request.caption); !e.empty())
        return FileResult::failure(e);
    if (std::string e = CheckOutput(request.swf, request.exe); !e.empty())
        return FileResult::failure(e);
    std::vector<uint8_t> swf;
    if (!ReadWholeFile(request.swf, swf))
        return FileResult::failure("Can't open your appointed .swf file");
    if (std::string e = CheckSwf(swf); !e.empty())
        return FileResult::failure("Can't use " + ShownName(request.swf.string()) + ": " + e + ".");
    std::vector<uint8_t> stub;
    if (FileResult r = ReadWholeFile(request.stub, stub); !r)
        return FileResult::failure(
            "The player program that projectors are made from cannot be read: " + r.error);

    const std::vector<uint8_t> block = MakeProjectorBlock(request.flags, request.caption, swf);
    const std::vector<uint8_t> trailer = MakeProjectorTrailer(block.size());
    AtomicFile file(request.exe);
    // A projector is a program. Made executable before the rename, so that
    // a failure leaves a file it would replace as it was.
    file.setPermissions(std::filesystem::perms(0755));
    // The single writes are not checked here: the caller gets the result of commit, also when the
    // writes were skipped.
    if (!file.failed()) {
        file.write(stub);
        file.write(block);
        file.write(trailer);
    }
    return file.commit();
}

std::filesystem::path ProposedProjectorPath(const std::filesystem::path& swf)
{
    // Only the last extension goes: "clip.v2.swf" becomes "clip.v2", while a bare "clip" ends up
    // as "clip_projector".
    std::filesystem::path program = swf;
    program.replace_extension();
    // A movie without an extension would be replaced by its projector.
    if (program == swf)
        program += "_projector";
    return program;
}

std::string ProposedProjectorCaption(const std::filesystem::path& swf)
{
    return swf.stem().string();
}

} // namespace kv

namespace kv {

namespace {

// Ties a profile key to an option, so that loading and saving agree on it. An option without a row
// would keep its initial value on load and would not be saved.
struct OptionEntry {
    const char* name;
    bool ProjectorOptions::*member;
    bool defaultValue;
};

constexpr OptionEntry kOptionEntries[] = {
    { "swf2exe_fullscreen", &ProjectorOptions::fullScreen, false },
    { "swf2exe_showmenu", &ProjectorOptions::showMenu, true },
    { "swf2exe_play", &ProjectorOptions::play, true },
    { "swf2exe_loop", &ProjectorOptions::loop, true },
    { "swf2exe_100", &ProjectorOptions::actualSize, true },
};

} // namespace

ProjectorOptions LoadProjectorOptions(const Profile& profile)
{
    ProjectorOptions options;
    // A nonzero number counts as on: a stored 5 loads as true and is saved back as 1.
    for (const OptionEntry& e : kOptionEntries)
        options.*e.member = profile.GetProfileInt("config", e.name, e.defaultValue ? 1 : 0) != 0;
    return options;
}

void SaveProjectorOptions(Profile& profile, const ProjectorOptions& options)
{
    for (const OptionEntry& e : kOptionEntries)
        profile.WriteProfileInt("config", e.name, options.*e.member ? 1 : 0);
}

} // namespace kv
