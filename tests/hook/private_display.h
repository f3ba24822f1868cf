// A private Xvfb server for one test, so that input injected with XTest meets
// no other test's windows, pointer moves or key presses on a shared display.
// Sets DISPLAY for the life of the object and restores it afterwards.
#pragma once

#include <string>
#include <sys/types.h>

namespace kvtest {

class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // False when Xvfb could not be started; error() says why.
    bool ok() const { return !m_name.empty(); }
    const std::string& name() const { return m_name; }
    const std::string& error() const { return m_error; }
    // Ends the server now, as a crash or a logout would.
    void kill();

private:
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_error;
    bool m_hadDisplay = false;
    std::string m_previousDisplay;
};

} // namespace kvtest
