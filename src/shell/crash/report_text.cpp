/*
 * Appends text and numbers to a caller's buffer and works out dates with integer arithmetic alone.
 * The number methods build their digits in small local arrays and pass them to add, the one place
 * that checks the capacity and sets the closing NUL.
 */
#include "shell/crash/report_text.h"

namespace kv {

ReportText::ReportText(char* buffer, size_t capacity)
    : m_buffer(buffer)
    , m_capacity(capacity)
{
    m_buffer[0] = '\0';
}

ReportText& ReportText::add(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // One byte stays reserved for the NUL: a capacity of 8 holds 7 characters.
        if (m_size + 1 >= m_capacity) {
            m_truncated = true;
            break;
        }
        m_buffer[m_size++] = text[i];
    }
    m_buffer[m_size] = '\0';
    return *this;
}

ReportText& ReportText::add(const char* text)
{
    // A null text counts as empty.
    size_t length = 0;
    while (text && text[length])
        ++length;
    return add(text, length);
}

// Digits come out lowest first and are then turned round. 0x1F with 4 digits has two of its own
// and gets two zeros: "001F". Padding stops at 16 characters, the size of the array.
ReportText& ReportText::addHex(uint64_t value, int digits)
{
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    char text[16];
    int length = 0;
    for (int pad = digits - count; pad > 0 && length < 16 - count; --pad)
        text[length++] = '0';
    while (count > 0)
        text[length++] = reversed[--count];
    return add(text, static_cast<size_t>(length));
}

ReportText& ReportText::addDec(int64_t value, int minDigits)
{
    char reversed[20];
    int count = 0;
    const bool negative = value < 0;
    // Works on the magnitude as unsigned so that the smallest value survives.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // The sign is not counted: -5 with two digits gives "-05".
    while (count < minDigits && count < 20)
        reversed[count++] = '0';
    char text[21];
    int length = 0;
    if (negative)
        text[length++] = '-';
    while (count > 0)
        text[length++] = reversed[--count];
    return add(text, static_cast<size_t>(length));
}

CivilTime CivilFromSeconds(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division rounds towards zero, so times before 1970 need a correction: -1 becomes day -1,
    // second 86399, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days to a proleptic Gregorian date (H. Hinnant's civil_from_days).
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years are counted from March here, which puts the leap day last. Index 0 is March; 10 and 11
    // are January and February, which belong to the next calendar year.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// 5 March, 14:07:09 with "txt" gives "bug351479.txt".
void CrashReportFileName(const CivilTime& utc, const char* extension, ReportText& out)
{
    out.add("bug").addDec(utc.month).addDec(utc.day).addDec(utc.hour).addDec(utc.minute).addDec(utc.second);
    out.add(".").add(extension);
}

} // namespace kv
