// Parse: a reader of text with one key and one value per line, kept in line
// order and looked up by key. The note-skin files are read with it.
//
// Lines end at a carriage return, which takes a directly following line feed
// with it, or at the end of the text; a line feed alone does not end a line.
// Of a line's last two bytes, the first that is a carriage return or a line
// feed ends its text (a NUL byte ends it too). On each line: blanks and tabs
// are skipped, the key runs up to the first blank, "=" or tab, then blanks,
// tabs and "=" are skipped in any mix; a value in double quotes runs to the
// next double quote (or the end of the line) and the rest is ignored,
// otherwise the value is the rest of the line, blanks included. A line
// without a separator after its key has an empty value; a line with an empty
// key still makes a pair.
//
// The text is copied; Parse never reads or writes outside the given bytes.
#pragma once

#include "platform/geom.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Parse {
public:
    struct Pair {
        std::string key;
        std::string value;
    };

    Parse() = default;
    Parse(const char* buffer, size_t length);
    explicit Parse(std::string_view text)
        : Parse(text.data(), text.size())
    {
    }

    // The value of the first pair whose key has exactly these bytes (case
    // counts). False, leaving value unchanged, when there is none.
    bool GetValue(std::string_view key, std::string& value) const;

    // The decimal integer at the start of the key's value: leading white
    // space is skipped, an optional sign and digits are read, whatever follows
    // is ignored. False, leaving value unchanged, when the key is missing or no
    // number in the range of int could be read.
    bool GetInt(std::string_view key, int& value) const;

    // Four decimal integers (left, top, right, bottom) separated by white
    // space; all four are 0 when any of them cannot be read.
    static Rect GetRect(std::string_view text);

    // Appends a pair; an integer is written in decimal.
    void Add(std::string key, std::string value);
    void Add(std::string key, int value);

    const std::vector<Pair>& pairs() const { return m_pairs; }

private:
    void parseLine(std::string_view line);

    std::vector<Pair> m_pairs;
};

} // namespace kv
