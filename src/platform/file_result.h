// Outcome of a step that reads or writes a file: success, or a message for the
// user that says what failed and why.
#pragma once

#include <string>

namespace kv {

struct FileResult {
    bool ok = true;
    std::string error; // empty on success

    static FileResult success() { return {}; }
    static FileResult failure(std::string message) { return { false, std::move(message) }; }
    explicit operator bool() const { return ok; }
};

} // namespace kv
