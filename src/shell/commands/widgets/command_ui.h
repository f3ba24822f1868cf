// Builds the frame's menus, toolbars and keys from the command table: one
// QAction per command id, shared by every menu and toolbar that shows the
// command, and added to the window so its key works without a menu. States
// come from the table's update rules (UpdateStates); texts from the table's
// sources through the translation table (Retranslate). GUI thread only.
#pragma once

#include "shell/commands/main_frame_commands.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace kv {

class CBCGColorMenuButton;
class CBCGLineTypeMenuButton;
class CSwitchButton;

class CommandUi : public QObject {
    Q_OBJECT
public:
    // The table must outlive this object. Every command with a key gets its
    // action added to the window at once.
    CommandUi(CommandTable& table, QMainWindow* window);

    // The command's action; null for an id that is not in the table.
    QAction* action(int id);

    // Fills the menu bar with one menu per layout, translated.
    void BuildMenuBar(QMenuBar* bar, const std::vector<MenuLayout>& menus);
    // A menu of the items (owned by parent), translated.
    QMenu* BuildMenu(const std::string& title, const std::vector<MenuItem>& items, QWidget* parent);
    // A toolbar of the layout; each button takes its image from the picture
    // strip (a missing or short strip leaves the button without an icon).
    QToolBar* BuildToolBar(const ToolbarLayout& layout, const QImage& strip);

    // The toolbars' special buttons; null until their toolbar is built.
    CBCGColorMenuButton* colourButton(int id) const;
    CBCGLineTypeMenuButton* lineWidthButton() const { return m_lineWidth; }
    CSwitchButton* switchButton() const { return m_switch; }
    // Called with the command id and the alpha while a colour pop-up's
    // transparency slider moves.
    void SetAlphaPickedHandler(std::function<void(int id, int alpha)> handler)
    {
        m_alphaPicked = std::move(handler);
    }

    // Takes the keys the commands use off a window's own menu inside the
    // frame (a project window's menu binds Ctrl+W to Close): two actions
    // with one key in one window make the key run neither.
    void GiveUpCommandKeys(QMdiSubWindow* window) const;

    // Applies the table's states to every action.
    void UpdateStates();
    // Translates every text again from its source: actions, tips, menu and
    // toolbar titles.
    void Retranslate();

    // The picture strip's image i as an icon-sized image; null when the strip
    // is null or shorter.
    static QImage StripImage(const QImage& strip, int index);

private:
    static void TranslateAction(const CommandInfo& info, QAction& a);
    // The menu text with the rule's detail after its words ("Undo Move"), or
    // the table's text again when the detail is empty.
    void ShowDetail(int id, QAction& a, const std::string& detail);
    void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items);
    // The button for a command of a special kind, added to the bar.
    QWidget* AddSpecialButton(QToolBar* bar, const ToolbarButton& button, QAction* a);

    CommandTable& m_table;
    QMainWindow* m_window;
    std::map<int, QAction*> m_actions;
    // Commands whose menu text shows a detail now.
    std::set<int> m_detailed;
    std::vector<std::pair<QMenu*, std::string>> m_menuTitles;
    std::vector<std::pair<QToolBar*, std::string>> m_barTitles;
    std::map<int, CBCGColorMenuButton*> m_colourButtons;
    CBCGLineTypeMenuButton* m_lineWidth = nullptr;
    CSwitchButton* m_switch = nullptr;
    QMenu* m_switchMenu = nullptr;
    std::function<void(int id, int alpha)> m_alphaPicked;
};

} // namespace kv
