/*
 * Starts an Xvfb server, points DISPLAY at it, and puts the earlier environment back on
 * destruction, even when the start failed.
 */
#include "private_display.h"

#include <cstdlib>

namespace kvtest {

PrivateDisplay::PrivateDisplay()
{
    // Copied into a string, since a later setenv may invalidate the pointer getenv returned.
    if (const char* previous = std::getenv("DISPLAY")) {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    m_server = XvfbServer::start("800x600x24", 20000);
    if (!m_server) {
        m_error = "Xvfb could not be started or reported no display";
        return;
    }
    m_name = m_server->displayName();
    setenv("DISPLAY", m_name.c_str(), 1);
}

void PrivateDisplay::kill()
{
    if (m_server)
        m_server->stop();
}

PrivateDisplay::~PrivateDisplay()
{
    m_server.reset();
    if (m_hadDisplay)
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace kvtest
