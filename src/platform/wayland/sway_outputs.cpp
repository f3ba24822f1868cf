/*
 * Finds which sway output a shared picture came from. SwayCastOutputNow asks sway for its outputs
 * over one SwayIpc connection, SwayOutputsOf turns the JSON into a list, and SwayCastOutput tries
 * to decide by pixel size and the portal's configured name. Only where several outputs of that
 * size remain are their own pictures taken and compared by ClosestPicture, which costs more. A
 * step that cannot tell returns none rather than a guess, and SwayCastOutputNow then puts the
 * reason in why.
 */
#include "platform/wayland/sway_outputs.h"

#include "platform/wayland/sway_ipc.h"
#include "platform/wayland/sway_outputs_pictures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace kv {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text. Stripping \r
// lets files with CRLF line ends parse alike.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // On blank text, substr from npos would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The portal's configuration file: the first of its names that exists in
// the user's configuration folder, then in the system's.
std::string portalWlrConfig()
{
    // Stays empty when neither variable is set; the loop below then skips it, as it would
    // otherwise search from the root folder.
    std::string home;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        home = config;
    else if (const char* user = std::getenv("HOME"); user && *user)
        home = std::string(user) + "/.config";
    std::vector<std::string> names;
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP"); desktop && *desktop)
        names.emplace_back(desktop);
    names.emplace_back("config");
    // Folder comes before name: a plain "config" in the user's folder wins over a desktop-named
    // file in /etc/xdg.
    for (const std::string& folder : { home, std::string("/etc/xdg") }) {
        if (folder.empty())
            continue;
        for (const std::string& name : names) {
            std::ifstream file(folder + "/xdg-desktop-portal-wlr/" + name);
            // A file that cannot be opened counts as absent, but an empty one that opens ends the
            // search.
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

// An answer that is not a JSON array gives an empty list. Missing numbers read as 0, so an output
// without a usable rect is dropped at the end of the loop, while one without a mode stays, with 0
// x 0 pixels. The two sizes differ on a scaled output: 3840 x 2160 pixels at scale 2 cover a rect
// of 1920 x 1080.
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
        // Matching the ending also catches the mirrored forms, such as "flipped-90"; a 1920 x 1080
        // mode becomes 1080 x 1920.
        if (transform.endsWith(QLatin1String("90")) || transform.endsWith(QLatin1String("270")))
            o.pixels = { o.pixels.cy, o.pixels.cx };
        o.focused = output.value(QStringLiteral("focused")).toBool();
        if (!o.name.empty() && !o.rect.isEmpty())
            outputs.push_back(std::move(o));
    }
    return outputs;
}

// Returns the configured name only when chooser_type is "none"; with another chooser, or none
// given, the name does not tell what was shared. A key given twice keeps its last value.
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
            // For "[screencast]" the bracket is at 11, so 10 characters are taken; without a
            // closing bracket the rest of the line is the name.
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

// A single output of the right size wins even if another name is configured. The name only breaks
// ties: with DP-1 and DP-2 both 1920 x 1080, "DP-2" picks the second, and an empty or unlisted
// name gives none.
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

// Returns the index of the picture with the fewest differing pixels, which need not be an exact
// match. One null or differently sized picture makes the whole result none, since the missing one
// might have been the closest.
std::optional<size_t> ClosestPicture(const QImage& shared, const std::vector<QImage>& pictures)
{
    if (shared.isNull() || pictures.empty())
        return std::nullopt;
    const QImage ours = shared.convertToFormat(QImage::Format_RGB32);
    std::vector<int64_t> differing;
    for (const QImage& picture : pictures) {
        if (picture.isNull() || picture.size() != ours.size())
            return std::nullopt;
        const QImage theirs = picture.convertToFormat(QImage::Format_RGB32);
        int64_t count = 0;
        for (int y = 0; y < ours.height(); ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(ours.constScanLine(y));
            const auto* b = reinterpret_cast<const uint32_t*>(theirs.constScanLine(y));
            if (std::memcmp(a, b, size_t(ours.width()) * 4) == 0)
                continue;
            // The top byte of an RGB32 pixel carries no colour, so it is masked out; memcmp above
            // does compare it, which at worst sends an equal row through this loop.
            for (int x = 0; x < ours.width(); ++x)
                count += ((a[x] ^ b[x]) & 0xFFFFFF) != 0;
        }
        differing.push_back(count);
    }
    const size_t best = size_t(std::min_element(differing.begin(), differing.end()) - differing.begin());
    // A shared minimum decides nothing: counts of 5, 5 and 90 give none, while 0 and 12 give index
    // 0.
    for (size_t i = 0; i < differing.size(); ++i)
        if (i != best && differing[i] == differing[best])
            return std::nullopt;
    return best;
}

SwayCastAnswer SwayCastOutputNow(
    const QImage& picture, bool withPointer, const Cancellation* cancel, std::chrono::milliseconds limit)
{
    SwayCastAnswer answer;
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !*socket) {
        answer.why = "not on sway";
        return answer;
    }
    // sway answers at once; a busy machine may keep it a moment.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The exchange with sway gets at most 2 seconds of the limit: of 5 seconds, about 3 or more
    // are left for the pictures.
    const std::unique_ptr<SwayIpc> ipc
        = SwayIpc::connect(socket, &answer.why, std::min(limit, std::chrono::milliseconds(2000)));
    if (!ipc)
        return answer;
    const std::optional<std::string> listed = ipc->request(SwayIpcType::GetOutputs, {}, &answer.why);
    if (!listed)
        return answer;
    const std::vector<SwayOutput> outputs = SwayOutputsOf(*listed);
    const Size pixels { picture.width(), picture.height() };
    answer.output = SwayCastOutput(outputs, pixels, PortalWlrConfiguredOutput(portalWlrConfig()));
    if (answer.output)
        return answer;
    // SwayCastOutput returns none both for no fitting output and for several, so the sizes are
    // matched again to tell these apart. A lone match has already returned above.
    std::vector<const SwayOutput*> alike;
    for (const SwayOutput& output : outputs)
        if (output.pixels == pixels)
            alike.push_back(&output);
    const std::string size = std::to_string(pixels.cx) + " x " + std::to_string(pixels.cy) + " pixels";
    if (alike.empty()) {
        answer.why = "sway has no output of " + size + " among its " + std::to_string(outputs.size());
        return answer;
    }
    // The user chose one in the portal's chooser: it is the one whose own
    // picture is the shared one.
    std::vector<std::string> names;
    for (const SwayOutput* output : alike)
        names.push_back(output->name);
    std::string unread; // names outputs the user may not have chosen: not told
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left may be zero or negative by now, so at least 1 ms is passed.
    std::map<std::string, QImage> own = SwayOutputPictures(
        names, {}, std::max(left, std::chrono::milliseconds(1)), &unread, cancel, withPointer);
    std::vector<QImage> pictures;
    for (const std::string& name : names) {
        const auto taken = own.find(name);
        // A null image holds the place of a picture not taken, keeping pictures, names and alike
        // in step, as the index found below is used on alike.
        pictures.push_back(taken == own.end() ? QImage() : taken->second);
    }
    if (const std::optional<size_t> closest = ClosestPicture(picture, pictures)) {
        answer.output = *alike[*closest];
        return answer;
    }
    answer.undecided = true;
    const std::string screens = "The desktop shares one of its " + std::to_string(alike.size())
        + " screens of " + size + " without saying which";
    // A picture for every name means that the comparison ended undecided; fewer means that it
    // could not be made.
    answer.why = own.size() == names.size() ? screens
            + ", and they show the same picture. Show something on the screen to record that the "
              "others do not show (a window), then try again."
                                            : screens + ", and their pictures could not be compared.";
    return answer;
}

} // namespace kv
