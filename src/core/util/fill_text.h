// Values filled into a text that may come from a translation file, which the
// user can edit: the text is never handed to printf. Each conversion of the
// text (%d, %i, %u, %x, %X, %s, %c, %f, %e, %g, with flags, a width up to
// 99 and a precision up to 99; l, ll, h and hh are read and ignored) takes
// the next value in order and shows it as the conversion asks; a number for
// %s shows as a decimal, a text for a number conversion shows as the text.
// "%%" is a percent sign. A conversion left without a value and anything
// else after a '%' stay in the text as written.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace kv {

class FillValue {
public:
    FillValue(int v)
        : m_value(int64_t(v))
    {
    }
    FillValue(unsigned v)
        : m_value(int64_t(v))
    {
    }
    FillValue(int64_t v)
        : m_value(v)
    {
    }
    FillValue(double v)
        : m_value(v)
    {
    }
    FillValue(std::string v)
        : m_value(std::move(v))
    {
    }
    FillValue(const char* v)
        : m_value(std::string(v ? v : ""))
    {
    }
    FillValue(const QString& v)
        : m_value(v.toStdString())
    {
    }

    const std::variant<int64_t, double, std::string>& value() const { return m_value; }

private:
    std::variant<int64_t, double, std::string> m_value;
};

std::string FillText(std::string_view text, std::initializer_list<FillValue> values);
inline std::string FillText(const char* text, std::initializer_list<FillValue> values)
{
    return FillText(std::string_view(text), values);
}
QString FillText(const QString& text, std::initializer_list<FillValue> values);

} // namespace kv
