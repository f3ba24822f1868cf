// The "Console" dialog: an edit line above a list. It shows nothing and
// runs nothing; the hidden key Ctrl+Tab opens it. GUI thread only.
#pragma once

#include <QDialog>

namespace kv {

class CCmdDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCmdDialog(QWidget* parent = nullptr);
};

} // namespace kv
