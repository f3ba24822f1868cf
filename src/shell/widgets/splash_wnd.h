// The splash window shown over the main frame at start-up.
#pragma once

class QWidget;

namespace kv {

// Shows the splash picture centred over parent; it closes itself after five
// seconds or at the first mouse press. GUI thread only.
void ShowSplashWindow(QWidget* parent);

} // namespace kv
