// What a test on the sway desktop (WaylandDesktop's sway) sees and does:
// sway's own view of its windows, and a user of native programs there.
// Header-only.
#pragma once

#include "support/gui/launched_program.h"
#include "support/run_process.h"
#include "support/wayland/sway_virtual_pointer.h"
#include "support/wayland/wayland_desktop.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

// sway's own view of its windows, by title: where each one is, whether it
// floats (sway draws floating windows above the tiled ones, the later
// above the earlier) and whether it has the focus.
struct SwayWindow {
    QRect rect;
    bool floating = false;
    bool focused = false;
    int stacking = -1; // among the floating windows, from the bottom
    std::string shell; // "xdg_shell" for a native window, "xwayland" for an X one
};

inline std::map<std::string, SwayWindow> swayWindows(WaylandDesktop& desktop)
{
    const QJsonDocument tree
        = QJsonDocument::fromJson(QByteArray::fromStdString(desktop.swaymsg({ "-t", "get_tree" })));
    std::map<std::string, SwayWindow> windows;
    int stacked = 0;
    std::function<void(const QJsonObject&, bool)> walk = [&](const QJsonObject& node, bool floating) {
        if (node.contains(QStringLiteral("pid"))) {
            const QJsonObject r = node[QStringLiteral("rect")].toObject();
            SwayWindow& w = windows[node[QStringLiteral("name")].toString().toStdString()];
            w.rect = QRect(r[QStringLiteral("x")].toInt(), r[QStringLiteral("y")].toInt(),
                r[QStringLiteral("width")].toInt(), r[QStringLiteral("height")].toInt());
            w.floating = floating;
            w.focused = node[QStringLiteral("focused")].toBool();
            w.stacking = floating ? stacked++ : -1;
            w.shell = node[QStringLiteral("shell")].toString().toStdString();
        }
        for (const QJsonValue& child : node[QStringLiteral("nodes")].toArray())
            walk(child.toObject(), floating);
        for (const QJsonValue& child : node[QStringLiteral("floating_nodes")].toArray())
            walk(child.toObject(), true);
    };
    walk(tree.object(), false);
    return windows;
}

// sway's windows in a line each, for a failure's message.
inline std::string swayWindowList(WaylandDesktop& desktop)
{
    std::ostringstream text;
    for (const auto& [title, w] : swayWindows(desktop))
        text << "\n\"" << title << "\" " << w.rect.x() << "," << w.rect.y() << " " << w.rect.width() << "x"
             << w.rect.height() << " " << w.shell << (w.floating ? " floating" : "")
             << (w.focused ? " focused" : "");
    return text.str();
}

// A user of native programs on sway: keys typed with wtype into the window
// that has the focus (through the virtual keyboard protocol), clicks and
// drags of a virtual pointer, windows found in sway's tree and the screen's
// picture taken by grim. folder: for its pictures and logs.
//
// sway's headless seat has a keyboard or a pointer only while a virtual one
// exists, and a client takes the keys or the pointer only once it has
// learnt of them: keys typed by a wtype that just made the seat's only
// keyboard are lost. So a keyboard that types nothing (a wtype that waits)
// and the pointer are made at the start, before the programs, and kept.
class SwayUser {
public:
    static std::unique_ptr<SwayUser> start(
        WaylandDesktop& desktop, const std::filesystem::path& folder, std::string* why)
    {
        std::unique_ptr<SwayUser> user(new SwayUser(desktop, folder));
        user->m_keyboard = LaunchedProgram::start(
            { "env", "WAYLAND_DISPLAY=" + user->m_wayland, "wtype", "-s", "86400000" }, {},
            folder / "keyboard.log");
        if (!user->m_keyboard) {
            *why = "wtype could not be started (is it installed?)";
            return nullptr;
        }
        user->m_pointer = SwayVirtualPointer::connect(desktop, why);
        if (!user->m_pointer)
            return nullptr;
        // sway spreads the pointer's points over all its monitors.
        int right = 0, bottom = 0;
        const std::string outputs = desktop.swaymsg({ "-t", "get_outputs" });
        for (const QJsonValue output : QJsonDocument::fromJson(QByteArray::fromStdString(outputs)).array()) {
            const QJsonObject rect = output[QLatin1String("rect")].toObject();
            right = std::max(right, rect[QLatin1String("x")].toInt() + rect[QLatin1String("width")].toInt());
            bottom
                = std::max(bottom, rect[QLatin1String("y")].toInt() + rect[QLatin1String("height")].toInt());
        }
        if (right > 0 && bottom > 0)
            user->m_pointer->setExtent(right, bottom);
        if (!pollUntil(
                [&] {
                    const std::string seats = desktop.swaymsg({ "-t", "get_seats" });
                    return seats.find("\"keyboard\"") != std::string::npos;
                },
                std::chrono::seconds(20))) {
            *why = "sway shows no keyboard of wtype's";
            return nullptr;
        }
        return user;
    }

    // Types wtype's arguments (keys, text) until `done` holds, waiting a
    // while after each try: a key is typed again only when its effect did
    // not show (a window may not yet take keys when it shows).
    bool typeUntil(const std::vector<std::string>& keys, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<std::string> args { "wtype" };
            args.insert(args.end(), keys.begin(), keys.end());
            if (!run(args))
                return false;
            if (pollUntil(done, std::chrono::seconds(3)))
                return true;
        }
        return false;
    }

    // Waits until sway has a window of that title; its state then.
    std::optional<SwayWindow> waitForWindow(
        const std::string& title, std::chrono::seconds wait = std::chrono::seconds(30))
    {
        std::optional<SwayWindow> found;
        pollUntil(
            [&] {
                const auto windows = swayWindows(m_desktop);
                if (windows.count(title))
                    found = windows.at(title);
                return found.has_value();
            },
            wait);
        return found;
    }
    bool waitUntilGone(const std::string& title)
    {
        return pollUntil([&] { return !swayWindows(m_desktop).count(title); }, std::chrono::seconds(30));
    }

    // A click at (x, y): sway gives the window there the focus.
    bool click(int x, int y) { return m_pointer->click(x, y); }
    // The pointer moved to (x, y), no button pressed.
    bool moveTo(int x, int y) { return m_pointer->moveTo(x, y); }

    // Presses the left button at `from`, moves to `to` step by step and
    // releases it there. `held` is a pause after the press, for a program
    // that has the desktop move its window: the desktop follows the pointer
    // only from when it got that request.
    bool drag(QPoint from, QPoint to, std::chrono::milliseconds held = std::chrono::milliseconds(0))
    {
        if (!m_pointer->moveTo(from.x(), from.y()) || !m_pointer->button(true))
            return false;
        std::this_thread::sleep_for(held);
        constexpr int kSteps = 8;
        bool ok = true;
        for (int i = 1; i <= kSteps && ok; ++i) {
            const QPoint p = from + (to - from) * i / kSteps;
            ok = m_pointer->moveTo(p.x(), p.y());
        }
        return m_pointer->button(false) && ok;
    }

    // sway's picture of `area` of the screen (all of it when empty), also
    // written to `name` in the folder; null when grim failed.
    QImage screen(const std::string& name, const QRect& area = {})
    {
        const std::filesystem::path file = m_folder / name;
        std::vector<std::string> args { "grim" };
        if (!area.isEmpty())
            args.insert(args.end(),
                { "-g",
                    std::to_string(area.x()) + "," + std::to_string(area.y()) + " "
                        + std::to_string(area.width()) + "x" + std::to_string(area.height()) });
        args.push_back(file.string());
        if (!run(args))
            return {};
        return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    }

    // Asks every window of the program to close, as their close buttons
    // would, until it ends.
    void close(LaunchedProgram& program)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (program.running() && std::chrono::steady_clock::now() < deadline) {
            m_desktop.swaymsg({ "[pid=" + std::to_string(program.pid()) + "]", "kill" });
            program.waitForExit(std::chrono::milliseconds(500));
        }
    }

    static bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds wait)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

private:
    SwayUser(WaylandDesktop& desktop, std::filesystem::path folder)
        : m_desktop(desktop)
        , m_folder(std::move(folder))
    {
        const auto& env = desktop.clientEnvironment();
        m_wayland = env.at("XDG_RUNTIME_DIR") + "/" + env.at("WAYLAND_DISPLAY");
    }

    bool run(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "env", "WAYLAND_DISPLAY=" + m_wayland });
        return runProcess(args, std::chrono::seconds(30)).ok();
    }

    WaylandDesktop& m_desktop;
    std::filesystem::path m_folder;
    std::string m_wayland;
    std::unique_ptr<LaunchedProgram> m_keyboard;
    std::unique_ptr<SwayVirtualPointer> m_pointer;
};

} // namespace kvtest
