// CButtonPageEvent: the event editor page. It edits the actions (SEvents) of
// one SAction in place through an EventListModel: the list with its IF
// blocks indented, Add Event (a menu of the kinds), Delete Event, Up, Down,
// and the editing controls of the selected action (the URL and its target
// window, the frame number with a list of the project's labels, the variable
// and the text of IF and Set). In button mode it also edits the hotkey and
// the mouse state that triggers the actions; in flag mode (the action sheet)
// those are hidden. GUI thread only.
#pragma once

#include "dialogs/action_sheet/event_list_model.h"
#include "views/timeline/timeline_markers.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class glimpser;

class CButtonPageEvent : public QWidget {
    Q_OBJECT
public:
    // Edits target (not owned; it must outlive the page). document (may be
    // null) gives the frame list's labels and the text fields' variables.
    CButtonPageEvent(SAction& target, const glimpser* document, bool buttonMode, QWidget* parent = nullptr);

    // The variable names of the project's text fields, for IF and Set.
    void SetVariables(std::vector<std::string> names);
    // Writes the hotkey and trigger back (button mode); call on Finish.
    void OnWizardFinish();

    EventListModel& model() { return m_model; }
    // The Add Event menu (tests trigger its actions).
    QMenu* addMenu() const { return m_addMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts text into the edit without it counting as typed.
    void SetEditText(const QString& text);
    void Refresh();
    void ShowSelected();
    // The prompt, the edit's text (null: emptied and disabled) and which of
    // the variable list, the frame list or the target radios show.
    enum class Controls { None, Variables, Frames, Targets };
    void ShowControls(const QString& prompt, const QString* edit, Controls extra);
    void UpdatePrompt();
    void Commit();
    void Add(uint8_t kind);
    int CheckedTarget() const;
    std::string CurrentVariable() const;

    EventListModel m_model;
    bool m_buttonMode;
    QListWidget* m_list;
    QLabel* m_prompt;
    QLabel* m_variableLabel;
    QComboBox* m_variables;
    QPlainTextEdit* m_edit;
    QComboBox* m_frames;
    QPushButton* m_update;
    QButtonGroup* m_targets;
    QComboBox* m_hotkey;
    QButtonGroup* m_trigger;
    QMenu* m_addMenu;
    std::vector<LabelChoice> m_frameChoices;
    bool m_filling = false;
    bool m_settingEdit = false;
};

} // namespace kv
