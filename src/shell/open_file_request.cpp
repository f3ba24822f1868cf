#include "shell/open_file_request.h"

#include "shell/shell_messages.h"

#include <map>
#include <mutex>

namespace kv {

namespace {

struct Waiting {
    std::mutex mutex;
    uintptr_t lastTicket = 0;
    std::map<uintptr_t, std::string> paths;
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

} // namespace

bool PostOpenFile(WindowId frame, std::string path)
{
    Waiting& w = waiting();
    uintptr_t ticket = 0;
    {
        std::lock_guard lock(w.mutex);
        ticket = ++w.lastTicket;
        w.paths.emplace(ticket, std::move(path));
    }
    if (PostMessage(frame, WM_KV_OPENFILE, ticket, 0))
        return true;
    std::lock_guard lock(w.mutex);
    w.paths.erase(ticket);
    return false;
}

std::optional<std::string> TakeOpenFilePath(uintptr_t ticket)
{
    Waiting& w = waiting();
    std::lock_guard lock(w.mutex);
    const auto it = w.paths.find(ticket);
    if (it == w.paths.end())
        return std::nullopt;
    std::string path = std::move(it->second);
    w.paths.erase(it);
    return path;
}

} // namespace kv
