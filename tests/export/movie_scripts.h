// Reading back the scripts that carry a movie's bytes to its page: what each
// says, and the movie the chain of them gives.
#pragma once

#include "platform/atomic_file.h"

#include <QByteArray>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace kvtest {

// What the scripts of a movie say: its length, where each part goes, the
// next script and the part's bytes.
struct MovieScript {
    uint64_t size = 0, at = 0;
    std::string next; // "null" after the last
    std::string bytes;
};

inline MovieScript parseScript(const std::string& text)
{
    // The head by a pattern; the long base64 after it by hand.
    static const std::regex head(
        R"re(^kelvaroMoviePart\(\{ size: (\d+), at: (\d+), next: ("[^"]*"|null) \}, ")re");
    const size_t open = text.find("}, \"");
    const std::string tail = "\");\n";
    std::smatch m;
    const std::string start = open == std::string::npos ? std::string() : text.substr(0, open + 4);
    if (!std::regex_match(start, m, head) || text.size() < start.size() + tail.size()
        || text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return { 0, 0, "(not a script of the movie)", {} };
    std::string next = m[3];
    if (next != "null")
        next = next.substr(1, next.size() - 2);
    const std::string base64 = text.substr(start.size(), text.size() - start.size() - tail.size());
    if (base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=")
        != std::string::npos)
        return { 0, 0, "(not base64)", {} };
    const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(base64));
    return { std::stoull(m[1]), std::stoull(m[2]), next, bytes.toStdString() };
}

// The movie the chain of scripts from `first` gives, each next script found
// from the page's folder (the folder of `first`); "(broken)" and why when a
// script is missing or not one of the movie's, or the parts do not follow on.
inline std::string movieFromScripts(const std::filesystem::path& first)
{
    std::string movie;
    std::filesystem::path next = first;
    for (int part = 0; part < 10000; ++part) {
        std::vector<uint8_t> text;
        if (!kv::ReadWholeFile(next, text))
            return "(broken: " + next.string() + " is missing)";
        const MovieScript s = parseScript(std::string(text.begin(), text.end()));
        if (s.at != movie.size())
            return "(broken: " + next.string() + " " + s.next + ")";
        movie += s.bytes;
        if (s.next == "null")
            return movie.size() == s.size ? movie : "(broken: shorter than it says)";
        next = first.parent_path()
            / QByteArray::fromPercentEncoding(QByteArray::fromStdString(s.next)).toStdString();
    }
    return "(broken: no end)";
}

} // namespace kvtest
