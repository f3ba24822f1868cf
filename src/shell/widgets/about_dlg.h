// The about box: product name, version, the maker's notice and links to the
// maker's web site and support address. Modal; GUI thread only.
#pragma once

#include <QDialog>

namespace kv {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // version: the program's version string.
    explicit CAboutDlg(const QString& version, QWidget* parent = nullptr);

    static const char* const kWebsite;
    static const char* const kSupportMail;

private:
    void OnWebsite();
    void OnSupport();
};

} // namespace kv
