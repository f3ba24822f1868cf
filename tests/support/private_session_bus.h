// PrivateSessionBus: a D-Bus session bus of a test's own (dbus-daemon with
// a session bus configuration, listening on a socket in a fresh temporary
// folder), so that a test can offer stand-in desktop services without
// touching any other bus. The bus starts no services on demand: a name
// nobody owns stays unowned, rather than starting whatever desktop service
// this machine has installed for it.
// start() returns once the bus takes connections, or none after the
// time-out; the daemon is stopped by its pid when the object goes.
// Header-only.
#pragma once

#include "support/gui/launched_program.h"
#include "support/socket_accepts.h"
#include "support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace kvtest {

class PrivateSessionBus {
public:
    static std::unique_ptr<PrivateSessionBus> start(std::string* why = nullptr)
    {
        std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus);
        const std::filesystem::path socket = bus->m_folder / "bus";
        bus->m_address = "unix:path=" + socket.string();
        const std::filesystem::path config = bus->m_folder / "session.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            << "<busconfig>\n  <type>session</type>\n  <listen>" << bus->m_address
            << "</listen>\n  <auth>EXTERNAL</auth>\n"
            << "  <policy context=\"default\">\n"
            << "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            << "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
            << "  </policy>\n</busconfig>\n";
        bus->m_daemon = LaunchedProgram::start(
            { "dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile" }, {},
            bus->m_folder / "dbus-daemon.log");
        if (!bus->m_daemon) {
            if (why)
                *why = "dbus-daemon could not be started (is it installed?)";
            return nullptr;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!socketAccepts(socket)) {
            if (!bus->m_daemon->running() || std::chrono::steady_clock::now() > deadline) {
                if (why)
                    *why = "dbus-daemon did not listen: " + bus->m_daemon->output();
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return bus;
    }

    ~PrivateSessionBus() { m_daemon.reset(); }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // For DBUS_SESSION_BUS_ADDRESS or QDBusConnection::connectToBus.
    const std::string& address() const { return m_address; }

private:
    PrivateSessionBus() = default;
    TempDir m_folder;
    std::string m_address;
    std::unique_ptr<LaunchedProgram> m_daemon;
};

} // namespace kvtest
