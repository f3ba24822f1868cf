#include "shell/widgets/translate_widgets.h"

#include <QString>

#include <string>

#include "platform/app_services.h"

namespace kv {

void TranslateWindow(QWidget*)
{
}

void TranslateMenu(QMenu*)
{
}

QString TranslateText(const char* text)
{
    std::string s = text ? text : "";
    appServices().TranslateString(s);
    return QString::fromStdString(s);
}

} // namespace kv
