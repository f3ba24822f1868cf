// "Mouse sound dialog": no sound, the default sound or a file of the user's
// for every recorded click and for every key press. A thin dialog over
// MouseSoundChoice; Browse copies the chosen file into the project folder at
// once (Cancel leaves it there).
#pragma once

#include "dialogs/mouse_sheet/mouse_sound_choice.h"

#include <QDialog>

#include <filesystem>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace kv {

class CMouseSoundDlg : public QDialog {
    Q_OBJECT
public:
    CMouseSoundDlg(
        const MouseSoundChoice& choice, std::filesystem::path projectFolder, QWidget* parent = nullptr);
    MouseSoundChoice choice() const;

private:
    struct Group {
        QButtonGroup* buttons = nullptr;
        QLineEdit* name = nullptr;
        QPushButton* browse = nullptr;
    };
    Group makeGroup(const QString& title, const char* prefix, int choice, const std::string& name);
    void updateGroup(const Group& group);

    std::filesystem::path m_projectFolder;
    Group m_click;
    Group m_key;
};

} // namespace kv
