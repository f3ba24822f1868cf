// CColorButtton: a push button of its own class, with no behaviour beyond a
// push button's. Nothing in the program uses it. GUI thread only.
#pragma once

#include <QPushButton>

namespace kv {

class CColorButtton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButtton(QWidget* parent = nullptr);
};

} // namespace kv
