// "Document properties": the movie's author and description.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace kv {

class CGrapDlg : public QDialog {
    Q_OBJECT
public:
    CGrapDlg(const std::string& author, const std::string& description, QWidget* parent = nullptr);
    std::string author() const;
    std::string description() const;

private:
    QLineEdit* m_author = nullptr;
    QPlainTextEdit* m_description = nullptr;
};

} // namespace kv
