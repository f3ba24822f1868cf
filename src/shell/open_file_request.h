// The project path that travels with WM_KV_OPENFILE. The path waits here
// under a ticket that the message carries as its wparam, and the frame takes
// it when the message arrives; each request opens its own path, however close
// together two of them come.
#pragma once

#include "platform/message_bus.h"

#include <optional>
#include <string>

namespace kv {

// Posts WM_KV_OPENFILE for path to the frame; false when no window has that id.
bool PostOpenFile(WindowId frame, std::string path);

// The path of the request whose wparam is ticket, once; none for a ticket
// that names no waiting path.
std::optional<std::string> TakeOpenFilePath(uintptr_t ticket);

} // namespace kv
