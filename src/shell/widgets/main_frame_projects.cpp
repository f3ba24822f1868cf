#include "shell/widgets/main_frame.h"

namespace kv {

bool CMainFrame::OpenProjectFile(const std::string& path, bool, const std::vector<std::string>&)
{
    m_handedOverProject = path;
    return false;
}

} // namespace kv
