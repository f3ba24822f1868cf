/*
 * Walks the text once, copying plain characters and reading each '%' as flags, width, precision,
 * length and conversion. A readable conversion takes the next value, which Shown turns into text
 * through a printf format rebuilt from the checked parts. An unreadable one puts out only its '%'
 * and the walk goes on right behind it, so no value is used up.
 */
#include "core/util/fill_text.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace kv {

namespace {

// Only these letters reach printf; one such as 'n', which writes to memory, stays plain text.
constexpr std::string_view kConversions = "diuxXscfeEgG";

// Reads up to two digits; more make the conversion unreadable.
bool ReadNumber(std::string_view text, size_t& at, std::string& flags)
{
    int digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        if (++digits > 2)
            return false;
        flags.push_back(text[at++]);
    }
    return true;
}

template <class T> std::string Printed(const std::string& format, T value)
{
    const int size = std::snprintf(nullptr, 0, format.c_str(), value);
    if (size <= 0)
        return {};
    // One more byte for the terminator snprintf writes, cut off again below.
    std::string out(size_t(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), value);
    out.resize(size_t(size));
    return out;
}

// The value as the conversion shows it; flags holds the flags, width and
// precision read, which the format built here alone gets.
std::string Shown(const std::string& flags, char conversion, const FillValue& value)
{
    const auto& v = value.value();
    if (const auto* text = std::get_if<std::string>(&v))
        return *text; // as it stands: widths and precisions are for numbers
    if (conversion == 's')
        return std::holds_alternative<int64_t>(v) ? std::to_string(std::get<int64_t>(v))
                                                  : std::to_string(std::get<double>(v));
    const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : double(std::get<int64_t>(v));
    const int64_t i = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : int64_t(d);
    const std::string format = "%" + flags;
    switch (conversion) {
    case 'd':
    case 'i':
        return Printed(format + "lld", static_cast<long long>(i));
    case 'u':
    case 'x':
    case 'X':
        // Through 32 bits, so that -1 under %x shows as ffffffff and not as sixteen digits.
        return Printed(format + "ll" + conversion, static_cast<unsigned long long>(uint32_t(i)));
    case 'c':
        return Printed(format + "c", int(static_cast<unsigned char>(i)));
    default:
        return Printed(format + conversion, d);
    }
}

} // namespace

std::string FillText(std::string_view text, std::initializer_list<FillValue> values)
{
    std::string out;
    out.reserve(text.size() + 16);
    const FillValue* next = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // Flags, width, precision, length, conversion.
        size_t at = i + 1;
        // For "%+04ld" this gathers "+0" and then "4"; the 'l' is skipped, as Shown adds its own
        // length, and 7 comes out as "+007".
        std::string flags;
        while (at < text.size() && std::string_view("-+ 0#").find(text[at]) != std::string_view::npos)
            flags.push_back(text[at++]);
        bool readable = ReadNumber(text, at, flags);
        if (readable && at < text.size() && text[at] == '.') {
            flags.push_back(text[at++]);
            readable = ReadNumber(text, at, flags);
        }
        while (readable && at < text.size() && (text[at] == 'l' || text[at] == 'h'))
            ++at;
        // In "50% of" the space reads as a flag and 'o' is no conversion, so the '%' is copied and
        // the walk resumes at the space.
        if (!readable || at >= text.size() || kConversions.find(text[at]) == std::string_view::npos
            || next == values.end()) {
            out.push_back('%');
            continue;
        }
        out += Shown(flags, text[at], *next++);
        // On the conversion letter; the loop's ++i steps past it. The filled-in value is not
        // scanned again, so a '%' in it stays.
        i = at;
    }
    return out;
}

QString FillText(const QString& text, std::initializer_list<FillValue> values)
{
    const std::string utf8 = text.toStdString();
    return QString::fromStdString(FillText(std::string_view(utf8), values));
}

} // namespace kv
