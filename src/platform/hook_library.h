// The program's side of the input hook library libkvsys.so (src/hook):
// loads it by name at recording start, installs the hook for one window, reads
// the input record, and removes the hook and unloads the library at the end.
//
// Messages: the library posts WM_KV_HOOKMOUSE and WM_KV_HOOKKEY to the window id
// given to load() through kv::PostMessage, which load() registers with the
// library, so they arrive on that window's thread like every other message.
//
// Thread-safe: load() and unload() may run on the capture thread while the GUI
// thread reads the input record; unload() waits for a read in progress.
#pragma once

#include "platform/desktop_session.h"
#include "platform/hook_interface.h"
#include "platform/message_bus.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace kv {

class HookLibrary {
public:
    // Results of load().
    static constexpr int kHookLoaded = 6;
    static constexpr int kHookNotLoaded = 1; // the library could not be loaded
    static constexpr int kHookExportMissing = 2; // install, remove or the record is not exported
    static constexpr int kHookInstallFailed = 3; // KVInstallHook returned 0
    // A Wayland session shows no program the clicks and keys meant for
    // others (an X11 listener would hear only XWayland's windows): nothing is
    // loaded, and the recording has no input events.
    static constexpr int kHookNoGlobalInput = 4;

    // The library file: libkvsys.so in the program's own folder when it is
    // there, else the name alone for the system's library search.
    static std::filesystem::path defaultPath();

    HookLibrary() = default;
    explicit HookLibrary(std::filesystem::path libraryPath, DesktopSessionType session = desktopSession());
    ~HookLibrary(); // unload()
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    // Loads the library (unloading a previous one first), binds it and installs
    // the hook for notifyWindow. Returns kHookLoaded on success, else one of
    // the other codes; after codes 2 and 3 the library stays loaded until
    // unload(). errorText() then says what failed.
    int load(WindowId notifyWindow);
    // Removes the hook and unloads the library; harmless when nothing is loaded.
    void unload();

    bool isLoaded() const;
    // The library's input record, when the library is loaded and bound.
    std::optional<InputInfo> inputInfo() const;
    std::string errorText() const;

private:
    void unloadLocked();

    std::filesystem::path m_path = defaultPath();
    DesktopSessionType m_session = desktopSession();
    mutable std::mutex m_lock;
    void* m_handle = nullptr; // dlopen handle
    uint32_t (*m_install)(uint32_t) = nullptr;
    void (*m_remove)() = nullptr;
    void (*m_readInputInfo)(InputInfo*) = nullptr;
    bool m_bound = false;
    std::string m_error;
};

} // namespace kv
