// The about box: product name, version, the maker's notice and links to the
// user guide in the program folder ("&Website..." its contents, "&Support..."
// its page on problems and crash reports). Modal; GUI thread only.
#pragma once

#include <QDialog>

namespace kv {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // version: the program's version string.
    explicit CAboutDlg(const QString& version, QWidget* parent = nullptr);

private:
    void OnWebsite();
    void OnSupport();
};

} // namespace kv
