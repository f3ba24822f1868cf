// socketAccepts: whether a Unix socket's server takes connections. A
// daemon's socket file is there as soon as it binds, a moment before it
// listens; a client that connects in that moment is refused.
// Header-only.
#pragma once

#include <filesystem>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvtest {

inline bool socketAccepts(const std::filesystem::path& socketPath)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath.string();
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace kvtest
