/*
 * Splits a byte buffer into key and value pairs in one pass and reads numbers out of the stored
 * text only on request. The constructor measures lines with text_line_length and hands each one's
 * text to parseLine, which appends exactly one pair; Add appends to the same vector. GetValue
 * searches from the front, so of duplicate keys the earliest wins and a later Add does not
 * override it. GetInt and GetRect share readDecimal.
 */
#include "core/util/parse.h"

#include "core/util/file_reader.h"

#include <algorithm>
#include <climits>

namespace kv {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads one decimal integer at pos the way a C++ text stream does: white space
// skipped, optional sign, at least one digit, no overflow.
bool readDecimal(std::string_view text, size_t& pos, int& out)
{
    // Scans on a copy of pos, so a failed read leaves both pos and out as they were.
    size_t i = pos;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const size_t digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i++] - '0');
        // One more than INT_MAX is let through because it is the magnitude of INT_MIN; the sign is
        // applied only after the loop. Stopping here also keeps a long run of digits from
        // overflowing v.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (i == digits)
        return false;
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    out = int(v);
    pos = i;
    return true;
}

} // namespace

Parse::Parse(const char* buffer, size_t length)
{
    size_t pos = 0;
    while (pos < length) {
        const char* line = buffer + pos;
        const size_t left = length - pos;
        // The last line of a text without a final carriage return measures one
        // byte past the end; it is clamped to the bytes there are.
        const size_t lineLength = text_line_length(line, left);
        size_t textLength = std::min(lineLength, left);
        // The earlier of the two bytes is tried first: "ab\r\n" measures 4, index 2 holds the
        // carriage return, and the text length becomes 2. Starting with the last byte would leave
        // the carriage return in the value.
        for (size_t back = std::min<size_t>(lineLength, 2); back > 0; --back) {
            size_t p = lineLength - back;
            if (p < left && (line[p] == '\r' || line[p] == '\n')) {
                textLength = p;
                break;
            }
        }
        parseLine(std::string_view(line, textLength));
        pos += std::min(lineLength, left);
    }
}

void Parse::parseLine(std::string_view line)
{
    line = line.substr(0, line.find('\0'));
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const size_t keyStart = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '=' && line[i] != '\t')
        ++i;
    Pair pair { std::string(line.substr(keyStart, i - keyStart)), {} };
    if (i < line.size()) {
        ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '='))
            ++i;
        std::string_view rest = line.substr(i);
        if (!rest.empty() && rest.front() == '"') {
            rest.remove_prefix(1);
            // Without a closing quote, find gives npos and substr keeps all that is left.
            rest = rest.substr(0, rest.find('"'));
        }
        pair.value = rest;
    }
    m_pairs.push_back(std::move(pair));
}

bool Parse::GetValue(std::string_view key, std::string& value) const
{
    auto it = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.key == key; });
    if (it == m_pairs.end())
        return false;
    value = it->value;
    return true;
}

bool Parse::GetInt(std::string_view key, int& value) const
{
    std::string text;
    if (!GetValue(key, text))
        return false;
    size_t pos = 0;
    return readDecimal(text, pos, value);
}

Rect Parse::GetRect(std::string_view text)
{
    int v[4];
    size_t pos = 0;
    for (int& n : v)
        if (!readDecimal(text, pos, n))
            return {};
    return { v[0], v[1], v[2], v[3] };
}

void Parse::Add(std::string key, std::string value)
{
    m_pairs.push_back({ std::move(key), std::move(value) });
}

void Parse::Add(std::string key, int value)
{
    Add(std::move(key), std::to_string(value));
}

} // namespace kv
