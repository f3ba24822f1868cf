#include "platform/wayland/sway_outputs.h"

#include "platform/wayland/sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The portal's configuration file: the first of its names that exists in
// the user's configuration folder, then in the system's.
std::string portalWlrConfig()
{
    std::string home;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        home = config;
    else if (const char* user = std::getenv("HOME"); user && *user)
        home = std::string(user) + "/.config";
    std::vector<std::string> names;
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP"); desktop && *desktop)
        names.emplace_back(desktop);
    names.emplace_back("config");
    for (const std::string& folder : { home, std::string("/etc/xdg") }) {
        if (folder.empty())
            continue;
        for (const std::string& name : names) {
            std::ifstream file(folder + "/xdg-desktop-portal-wlr/" + name);
            if (!file)
                continue;
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }
    }
    return {};
}

} // namespace

std::vector<SwayOutput> SwayOutputsOf(std::string_view json)
{
    std::vector<SwayOutput> outputs;
    const QJsonDocument answer = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())));
    for (const QJsonValue& each : answer.array()) {
        const QJsonObject output = each.toObject();
        if (!output.value(QStringLiteral("active")).toBool())
            continue;
        const QJsonObject rect = output.value(QStringLiteral("rect")).toObject();
        const QJsonObject mode = output.value(QStringLiteral("current_mode")).toObject();
        SwayOutput o;
        o.name = output.value(QStringLiteral("name")).toString().toStdString();
        o.rect
            = Rect::fromSize(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
                rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
        o.pixels
            = { mode.value(QStringLiteral("width")).toInt(), mode.value(QStringLiteral("height")).toInt() };
        // A monitor turned a quarter lies on the desktop, and is cast, on its
        // side.
        const QString transform = output.value(QStringLiteral("transform")).toString();
        if (transform.endsWith(QLatin1String("90")) || transform.endsWith(QLatin1String("270")))
            o.pixels = { o.pixels.cy, o.pixels.cx };
        o.focused = output.value(QStringLiteral("focused")).toBool();
        if (!o.name.empty() && !o.rect.isEmpty())
            outputs.push_back(std::move(o));
    }
    return outputs;
}

std::string PortalWlrConfiguredOutput(std::string_view config)
{
    std::string section, chooser, output;
    while (!config.empty()) {
        const auto end = config.find('\n');
        const std::string_view line = trimmed(config.substr(0, end));
        config = end == std::string_view::npos ? std::string_view() : config.substr(end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            section = std::string(trimmed(line.substr(1, line.find(']') - 1)));
            continue;
        }
        const auto equals = line.find('=');
        if (section != "screencast" || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        if (key == "chooser_type")
            chooser = value;
        else if (key == "output_name")
            output = value;
    }
    return chooser == "none" ? output : std::string();
}

std::optional<SwayOutput> SwayCastOutput(
    const std::vector<SwayOutput>& outputs, Size pixels, const std::string& configured)
{
    std::vector<const SwayOutput*> fitting;
    for (const SwayOutput& output : outputs)
        if (output.pixels == pixels)
            fitting.push_back(&output);
    if (fitting.size() == 1)
        return *fitting.front();
    for (const SwayOutput* output : fitting)
        if (output->name == configured)
            return *output;
    return std::nullopt;
}

std::optional<SwayOutput> SwayCastOutputNow(Size pixels, std::string* why)
{
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !*socket) {
        *why = "not on sway";
        return std::nullopt;
    }
    const std::unique_ptr<SwayIpc> ipc = SwayIpc::connect(socket, why);
    if (!ipc)
        return std::nullopt;
    const std::optional<std::string> answer = ipc->request(SwayIpcType::GetOutputs, {}, why);
    if (!answer)
        return std::nullopt;
    const std::vector<SwayOutput> outputs = SwayOutputsOf(*answer);
    std::optional<SwayOutput> cast
        = SwayCastOutput(outputs, pixels, PortalWlrConfiguredOutput(portalWlrConfig()));
    if (!cast)
        *why = "sway has " + std::to_string(outputs.size()) + " outputs, and not one of "
            + std::to_string(pixels.cx) + "x" + std::to_string(pixels.cy) + " pixels that the portal names";
    return cast;
}

} // namespace kv
