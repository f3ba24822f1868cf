// File-name rules the mouse pages share: which names may name a file of a
// folder of ours, comparing folders as the user sees them, and copying a
// chosen file in without overwriting.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// True for a plain file name: not empty, no '/' or '\\', not "." or "..".
bool IsPlainFileName(const std::string& name);

// The text with ASCII letters in small letters.
std::string Lowered(std::string text);

// Whether two folders are the same, compared without case.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies from to to unless a file is at to; failures are ignored. True when
// it copied.
bool CopyIfMissing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace kv
