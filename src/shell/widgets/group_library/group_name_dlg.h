// "Name the Group": asks for the name of a group of the group library and
// refuses a name the library already holds (byte-wise, case-sensitive).
// GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLineEdit;

namespace kv {

class GroupLibrary;

class CEduDlg4 : public QDialog {
    Q_OBJECT
public:
    // library: checked for duplicates; none checks nothing.
    explicit CEduDlg4(const GroupLibrary* library, QWidget* parent = nullptr);

    // Tells the user something (untranslated text); the main message box by default.
    using Message = std::function<void(const std::string& text)>;
    void SetMessage(Message message) { m_message = std::move(message); }

    void SetName(const std::string& name);
    std::string name() const { return m_name; }

    // Takes the edit's text; closes with OK unless the library has the name.
    void accept() override;

private:
    const GroupLibrary* m_library;
    Message m_message;
    std::string m_name;
    QLineEdit* m_edit = nullptr;
};

} // namespace kv
