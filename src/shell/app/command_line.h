// The program's command line: one of the three options of the presentation
// add-in, or the path of a project to open.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct CommandLine {
    enum Kind { AddinConfig, BeginRecord, EndRecord, Other };
    Kind kind = Other;
    // The line without one leading and one trailing double quote, in its own
    // case; for Other, the project path (empty: none).
    std::string argument;

    // One of the three add-in options.
    bool isAddinOption() const { return kind != Other; }
};

// The whole command line as one text: the arguments after the program,
// joined by single spaces (a path with spaces given without quotes comes
// back whole).
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Drops a leading and a trailing double quote (a lone quote leaves nothing)
// and compares the rest, lower-cased, as a whole with "-ppaddinconfig",
// "-ppbeginrecord" and "-ppendrecord"; anything else is a path.
CommandLine ParseCommandLine(std::string_view line);

// The project path of a command line as the running instance must see it: a
// relative path is taken from the starting process's folder (startFolder),
// since the instance that opens it may run in another one. An empty path
// stays empty.
std::string ProjectPathFrom(const std::string& argument, const std::filesystem::path& startFolder);

} // namespace kv
