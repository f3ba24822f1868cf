/*
 * Composes the version text and compares it with the profile's, wiping the settings on a
 * difference.
 */
#include "shell/app/app_version.h"

#include "core/util/msglog.h"
#include "platform/profile_register.h"
#include "platform/text_codec.h"

#include <cstring>
#include <fstream>

namespace kv {

std::string BuildVersionString(const std::filesystem::path& buildFile)
{
    // The buffer starts zeroed, so a missing or short file still ends in a zero: "17" gives "2.5
    // build 17".
    std::string version = "2.5 build ";
    char number[16] = {};
    if (std::ifstream file { buildFile, std::ios::binary })
        file.read(number, 4);
    // The file is text we ship; stray bytes still give a UTF-8 profile value.
    version += decodeLegacyText(std::string_view(number, strnlen(number, sizeof number)));
    return version;
}

bool WipeSettings()
{
    return profile().RemoveSections();
}

bool CheckSettingsVersion(const std::string& versionString)
{
    if (ReadSetting(setting::vertion) == versionString)
        return false;
    if (!WipeSettings())
        msglog_add("The settings of an earlier version could not be removed");
    // Stored after the wipe, which therefore cannot remove it, and even when the wipe failed.
    WriteSetting(setting::vertion, versionString);
    return true;
}

} // namespace kv
