/*
 * Joins the program's arguments, sorts the line into an add-in option or a project path, and
 * resolves a relative path.
 */
#include "shell/app/command_line.h"

#include <algorithm>

namespace kv {

std::string JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& a : arguments) {
        // Tests the line so far: empty arguments at the start add nothing, a later one leaves a
        // space.
        if (!line.empty())
            line += ' ';
        line += a;
    }
    return line;
}

CommandLine ParseCommandLine(std::string_view line)
{
    if (!line.empty() && line.front() == '"')
        line.remove_prefix(1);
    // Tested afresh, since a lone quote is already gone by now.
    if (!line.empty() && line.back() == '"')
        line.remove_suffix(1);

    CommandLine out;
    out.argument = std::string(line);
    std::string lower = out.argument;
    // Lowers ASCII letters only, in a copy, so the path keeps its case.
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (lower == "-ppaddinconfig")
        out.kind = CommandLine::AddinConfig;
    else if (lower == "-ppbeginrecord")
        out.kind = CommandLine::BeginRecord;
    else if (lower == "-ppendrecord")
        out.kind = CommandLine::EndRecord;
    return out;
}

std::string ProjectPathFrom(const std::string& argument, const std::filesystem::path& startFolder)
{
    const std::filesystem::path path(argument);
    if (argument.empty() || path.is_absolute())
        return argument;
    // Works on the text alone: "../b" from "/home/a" gives "/home/b", links unresolved.
    return (startFolder / path).lexically_normal().string();
}

} // namespace kv
