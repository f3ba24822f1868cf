// A text buffer for the crash report that can be filled inside a signal
// handler: fixed storage owned by the caller, no allocation, no stdio, no
// locale. Also the pieces of the report that are plain arithmetic: the file
// name from the time, and calendar dates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Appends text to a buffer the caller owns. What does not fit is dropped; the
// text always stays NUL-terminated. Async-signal-safe.
class ReportText {
public:
    // capacity counts the closing NUL and must be at least 1.
    ReportText(char* buffer, size_t capacity);

    ReportText& add(const char* text);
    ReportText& add(const char* text, size_t length);
    // Upper-case hexadecimal, padded with zeros to at least `digits` digits.
    ReportText& addHex(uint64_t value, int digits);
    // Decimal, without leading zeros; `minDigits` pads with zeros.
    ReportText& addDec(int64_t value, int minDigits = 1);

    const char* text() const { return m_buffer; }
    size_t size() const { return m_size; }
    bool truncated() const { return m_truncated; }

private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_truncated = false;
};

// A calendar date and time of day.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The calendar date and time of `seconds` since 1970-01-01 00:00:00, with no
// time zone applied. Async-signal-safe (unlike gmtime_r).
CivilTime CivilFromSeconds(int64_t seconds);

// The name of a crash report written at `utc`: "bug" followed by the month,
// day, hour, minute and second, each without leading zeros, then "." and
// `extension` ("txt"). Two reports in the same second get the same name.
void CrashReportFileName(const CivilTime& utc, const char* extension, ReportText& out);

} // namespace kv
