// The program's version string and the settings wipe when it changes.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// "2.5 build " followed by the build number: the first four bytes of the
// file, up to the first zero byte. Without the file, "2.5 build ".
std::string BuildVersionString(const std::filesystem::path& buildFile);

// Removes every section of the profile (values stored outside the sections
// stay). Any thread.
bool WipeSettings();

// Compares the stored version (`vertion`) with versionString, byte-wise;
// when they differ (a first run too) wipes the settings and stores the new
// version. Returns true when it wiped.
bool CheckSettingsVersion(const std::string& versionString);

} // namespace kv
