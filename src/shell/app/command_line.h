// The program's command line: one of the three options of the presentation
// add-in, or the path of a project to open.
#pragma once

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

} // namespace kv
