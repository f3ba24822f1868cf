// HeadlessRecorder: the owner of a recording in tests, in the main frame's
// place. It owns the document and the engine, receives the input hook's and
// the engine's messages on a message-layer window and answers them as the
// main frame does, and keeps what the engine reports.
#pragma once

#include "capture/capture_engine.h"
#include "capture_fakes.h"
#include "frames_so_far.h"
#include "platform/message_bus.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace kvtest {

// The engine's grabbers and pointer on the X display `display`.
inline kv::CaptureServices x11CaptureServices(const std::string& display)
{
    kv::CaptureServices services;
    services.openGdiGrabber = [display] { return kv::openX11ImageGrabber(display); };
    services.openDxGrabber = [display] { return kv::openX11ShmGrabber(display); };
    services.openCursorSource = [display] { return kv::openX11CursorSource(display); };
    return services;
}

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "kv_capture_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole test program
}

class HeadlessRecorder {
public:
    explicit HeadlessRecorder(kv::CaptureServices services)
    {
        ensureApplication();
        engine = std::make_unique<kv::CaptureEngine>(document, owner, std::move(services));
        m_window = kv::RegisterWindow([this](const kv::Message& m) {
            if (m.message == kv::WM_KV_RECORDDONE) {
                engine->wait();
                m_done = true;
            } else if (m.message == kv::WM_KV_CAPTUREMESSAGE) {
                engine->deliverReports();
            } else {
                engine->handleHookMessage(m);
            }
        });
    }
    ~HeadlessRecorder()
    {
        engine->stop();
        engine->wait();
        kv::UnregisterWindow(m_window);
    }

    kv::WindowId window() const { return m_window; }
    // The capture thread posted its end (and was joined).
    bool done() const { return m_done; }

    // Delivers messages for d.
    void pump(std::chrono::milliseconds d)
    {
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The frames recorded so far, packed or waiting to be.
    int framesSoFar() const { return kvtest::framesSoFar(document); }

    // Stops the recording and delivers messages until the engine reports it
    // has finished (or 20 s have passed).
    bool stopAndWait()
    {
        if (!engine->stop(std::chrono::seconds(10)))
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m_done && std::chrono::steady_clock::now() < end)
            pump(std::chrono::milliseconds(10));
        engine->wait();
        return m_done;
    }

    kv::glimpser document;
    RecordingOwnerLog owner;
    std::unique_ptr<kv::CaptureEngine> engine;

private:
    kv::WindowId m_window = 0;
    bool m_done = false;
};

} // namespace kvtest
