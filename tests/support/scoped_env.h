// An environment variable set (or removed) for the lifetime of the object;
// the value before comes back when it goes. The environment is process-wide:
// use it on the test's own thread, before threads that read it start.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kvtest {

class ScopedEnv {
public:
    // No value: the variable is removed.
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name.c_str(), m_old->c_str(), 1) : ::unsetenv(m_name.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace kvtest
