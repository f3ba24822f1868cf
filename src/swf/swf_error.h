// SWFError: the one error type of the SWF writer. It is thrown when a movie
// cannot be represented in the file format (a character id, depth or frame
// number out of range, a file over 4 GiB) or when the writer is used against
// its contract. File-system failures are not thrown: the file writers return
// false for them.
#pragma once

#include <stdexcept>
#include <string>

namespace kv {

class SWFError : public std::runtime_error {
public:
    explicit SWFError(const std::string& what)
        : std::runtime_error(what)
    {
    }
};

} // namespace kv
