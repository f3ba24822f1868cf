/*
 * Carries requests to open projects to the frame and runs them one at a time. PostOpenFile stores
 * a path in a map behind a mutex and posts its ticket; TakeOpenFilePath hands the path out and
 * forgets it. ProjectOpenQueue then opens paths in turns, and OpenErrorText words the failures of
 * a turn.
 */
#include "shell/open_file_request.h"

#include "platform/app_services.h"
#include "platform/shown_name.h"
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
        // The path is stored before the message is posted, because the frame may ask for the
        // ticket at once.
        w.paths.emplace(ticket, std::move(path));
    }
    if (PostMessage(frame, WM_KV_OPENFILE, ticket, 0))
        return true;
    // With no message under way nobody would take the path, so its entry goes.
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

void ProjectOpenQueue::Add(std::string path)
{
    // Queued before the running test, so a nested call leaves its path for the outer loop.
    m_waiting.push_back(std::move(path));
    if (m_running)
        return;
    struct Running {
        bool& running;
        explicit Running(bool& r)
            : running(r)
        {
            running = true;
        }
        ~Running() { running = false; }
    } running(m_running);
    while (!m_waiting.empty()) {
        std::deque<std::string> turn;
        // A nested Add fills m_waiting while turn is iterated, so the loop never walks a deque
        // that is growing.
        turn.swap(m_waiting);
        std::vector<Failure> failures;
        for (const std::string& p : turn)
            if (std::optional<std::string> why = m_open(p))
                failures.emplace_back(p, std::move(*why));
        if (!failures.empty())
            m_report(failures);
    }
}

std::string OpenErrorText(const std::vector<ProjectOpenQueue::Failure>& failures)
{
    // A box stays readable: a flood of failures lists its first few.
    constexpr size_t kListed = 8;
    std::string text = Translated("Open file error!");
    for (size_t i = 0; i < failures.size() && i < kListed; ++i) {
        const auto& [path, why] = failures[i];
        text += (i == 0 ? "\n" : "\n\n") + ShownName(path);
        if (!why.empty())
            text += "\n" + why;
    }
    // With 10 failures, 8 are listed and the number shown is 2.
    if (failures.size() > kListed)
        text += "\n\n" + Translated("More files that could not be opened: ")
            + std::to_string(failures.size() - kListed);
    return text;
}

} // namespace kv
