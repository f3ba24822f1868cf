// The project path that travels with WM_KV_OPENFILE. The path waits here
// under a ticket that the message carries as its wparam, and the frame takes
// it when the message arrives; each request opens its own path, however close
// together two of them come.
#pragma once

#include "platform/message_bus.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// Posts WM_KV_OPENFILE for path to the frame; false when no window has that id.
bool PostOpenFile(WindowId frame, std::string path);

// The path of the request whose wparam is ticket, once; none for a ticket
// that names no waiting path.
std::optional<std::string> TakeOpenFilePath(uintptr_t ticket);

// Projects asked to open, one after the other. A request that comes while
// one is being opened (delivered by the event loop of the box that reports a
// failure, say) waits for its turn instead of opening inside it, so that
// boxes never stack: the failures of the requests that waited meanwhile are
// reported together, in one box.
class ProjectOpenQueue {
public:
    // A path and why it could not be opened.
    using Failure = std::pair<std::string, std::string>;
    // Opens a path; why it could not, or none when it opened.
    using Open = std::function<std::optional<std::string>(const std::string& path)>;
    // Tells the user of failures, in the order they were asked for.
    using Report = std::function<void(const std::vector<Failure>& failures)>;

    ProjectOpenQueue(Open open, Report report)
        : m_open(std::move(open))
        , m_report(std::move(report))
    {
    }

    // Opens path now, or once the requests before it are done.
    void Add(std::string path);

private:
    Open m_open;
    Report m_report;
    std::deque<std::string> m_waiting;
    bool m_running = false;
};

// The text that reports failures: "Open file error!", then each file with
// why; past the first few files, how many more failed.
std::string OpenErrorText(const std::vector<ProjectOpenQueue::Failure>& failures);

} // namespace kv
