// The "Sound" page of the mouse sheet: the sound for clicks, double clicks
// and key presses, chosen from the program's sounds and the user's added
// files, and the named sound schemes. A thin page over SoundPageModel.
#pragma once

#include "dialogs/mouse_sheet/sound_page_model.h"
#include "dialogs/widgets/mouse_sheet/sound_preview.h"

#include <QWidget>

class QComboBox;
class QTreeWidget;
class QPushButton;

namespace kv {

class CMousePage1 : public QWidget {
    Q_OBJECT
public:
    CMousePage1(glimpser* document, std::filesystem::path soundFolder, SoundListFiles lists,
        QWidget* parent = nullptr);
    SoundPageModel& model() { return m_model; }

private:
    void showEvents();
    void showSoundChoice();
    void updateSchemeButtons();
    void browse();

    SoundPageModel m_model;
    SoundPreview m_preview;
    QTreeWidget* m_events = nullptr;
    QComboBox* m_sounds = nullptr;
    QComboBox* m_schemes = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace kv
