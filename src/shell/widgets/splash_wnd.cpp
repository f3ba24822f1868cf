#include "shell/widgets/splash_wnd.h"

namespace kv {

void ShowSplashWindow(QWidget*)
{
}

} // namespace kv
