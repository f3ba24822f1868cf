/*
 * Drives one dlopen handle through load, use and unload, holding m_lock over each of these steps
 * so that the handle and the function pointers taken from it change together. A load starts from
 * the unloaded state, resolves the exports, hands over kv::PostMessage and only then installs the
 * hook. Unloading undoes this in reverse.
 */
#include "platform/hook_library.h"

#include <dlfcn.h>

#include <system_error>
#include <type_traits>

namespace kv {

namespace {

static_assert(std::is_same_v<KVPostMessageProc, decltype(&kv::PostMessage)>,
    "the hook library posts through kv::PostMessage");

constexpr const char* kLibraryName = "libkvsys.so";

template <typename F> F bind(void* handle, const char* name)
{
    return reinterpret_cast<F>(dlsym(handle, name));
}

} // namespace

std::filesystem::path HookLibrary::defaultPath()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path beside = program.parent_path() / kLibraryName;
        if (std::filesystem::exists(beside, error))
            return beside;
    }
    return kLibraryName;
}

HookLibrary::HookLibrary(std::filesystem::path libraryPath, DesktopSessionType session)
    : m_path(std::move(libraryPath))
    , m_session(session)
{
}

HookLibrary::~HookLibrary()
{
    unload();
}

int HookLibrary::load(WindowId notifyWindow)
{
    std::lock_guard guard(m_lock);
    // The variant without locking: m_lock is a plain mutex, which this thread must not take a
    // second time.
    unloadLocked();
    m_error.clear();
    if (m_session == DesktopSessionType::Wayland) {
        m_error = "a Wayland session gives no program the clicks and keystrokes of others";
        return kHookNoGlobalInput;
    }
    // RTLD_NOW resolves undefined functions here, so a missing one fails this call and not a later
    // one into the library.
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* text = dlerror();
        m_error = text ? text : "dlopen failed";
        return kHookNotLoaded;
    }
    m_install = bind<decltype(m_install)>(m_handle, "KVInstallHook");
    m_remove = bind<decltype(m_remove)>(m_handle, "KVRemoveHook");
    auto setPost = bind<void (*)(KVPostMessageProc)>(m_handle, "KVSetPostMessage");
    auto getInputInfo = bind<const InputInfo* (*)()>(m_handle, "KVGetInputInfo");
    m_readInputInfo = bind<decltype(m_readInputInfo)>(m_handle, "KVReadInputInfo");
    // m_handle stays set on this path, so isLoaded() answers true and a later unload still closes
    // the library, but the cleared m_remove is skipped.
    if (!m_install || !m_remove || !setPost || !getInputInfo || !m_readInputInfo) {
        m_install = nullptr;
        m_remove = nullptr;
        m_readInputInfo = nullptr;
        m_error = "an export of " + m_path.string() + " is missing";
        return kHookExportMissing;
    }
    m_bound = getInputInfo() != nullptr;
    // Goes in before the hook, so that the posting function is in place when the first event can
    // arrive.
    setPost(&kv::PostMessage);
    if (m_install(notifyWindow) == 0) {
        m_error = "the input hook could not be installed (no X display with XInput 2.2?)";
        return kHookInstallFailed;
    }
    return kHookLoaded;
}

void HookLibrary::unload()
{
    std::lock_guard guard(m_lock);
    unloadLocked();
}

void HookLibrary::unloadLocked()
{
    if (!m_handle)
        return;
    if (m_remove)
        m_remove();
    if (auto setPost = bind<void (*)(KVPostMessageProc)>(m_handle, "KVSetPostMessage"))
        setPost(nullptr);
    // Comes last because m_remove and setPost point into the library's code, which may be unmapped
    // from here on.
    dlclose(m_handle);
    m_handle = nullptr;
    m_install = nullptr;
    m_remove = nullptr;
    m_readInputInfo = nullptr;
    m_bound = false;
}

bool HookLibrary::isLoaded() const
{
    std::lock_guard guard(m_lock);
    return m_handle != nullptr;
}

std::optional<InputInfo> HookLibrary::inputInfo() const
{
    std::lock_guard guard(m_lock);
    if (!m_bound || !m_readInputInfo)
        return std::nullopt;
    InputInfo info {};
    m_readInputInfo(&info);
    return info;
}

std::string HookLibrary::errorText() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

} // namespace kv
