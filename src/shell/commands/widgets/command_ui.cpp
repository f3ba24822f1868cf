/*
 * Turns the command table into Qt actions and places them in menus and toolbars. action() makes
 * the QAction of an id on first request and keeps it in m_actions, so menus, toolbars and keys
 * work on one shared object. A trigger runs the command through the table, and UpdateStates() then
 * reads the enabled, checked and detail values back for the stored actions. Source titles are
 * stored beside their menus and bars, so Retranslate() starts from the source text and not from an
 * earlier translation.
 */
#include "shell/commands/widgets/command_ui.h"

#include "shell/widgets/toolbar/colour_menu_button.h"
#include "shell/widgets/toolbar/line_type_button.h"
#include "shell/widgets/toolbar/switch_button.h"
#include "shell/widgets/translate_widgets.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

namespace kv {

namespace {

QString TranslatedOrEmpty(const std::string& source)
{
    return source.empty() ? QString() : TranslateText(source.c_str());
}

} // namespace

CommandUi::CommandUi(CommandTable& table, QMainWindow* window)
    : QObject(window)
    , m_table(table)
    , m_window(window)
{
    // Asking for each action here fills m_actions before a menu exists, so UpdateStates() and
    // GiveUpCommandKeys() also cover commands that no menu shows.
    for (const CommandInfo& info : m_table.Commands()) {
        QAction* a = action(info.id);
        if (!info.shortcut.empty()) {
            // One string can hold several keys, separated by a semicolon and a space. PortableText
            // reads the key names the same way in every interface language.
            a->setShortcuts(QKeySequence::listFromString(
                QString::fromStdString(info.shortcut), QKeySequence::PortableText));
            window->addAction(a);
        }
    }
    UpdateStates();
}

QAction* CommandUi::action(int id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    const CommandInfo* info = m_table.Find(id);
    if (!info)
        return nullptr;
    auto* a = new QAction(m_window);
    a->setData(id);
    a->setCheckable(info->checkable);
    // Disabled until UpdateStates() has asked the table.
    a->setEnabled(false);
    TranslateAction(*info, *a);
    // Qt flips the mark of a checkable action before it emits triggered. The refresh after Run()
    // puts the table's own answer back and updates the other commands that this one affected.
    connect(a, &QAction::triggered, this, [this, id] {
        m_table.Run(id);
        UpdateStates();
    });
    m_actions.emplace(id, a);
    return a;
}

void CommandUi::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
        } else if (item.id == 0) {
            // An id of 0 without the separator mark means a submenu, whose items are added by
            // recursion. An id the table does not know adds nothing.
            QMenu* sub = menu->addMenu(TranslatedOrEmpty(item.title));
            m_menuTitles.emplace_back(sub, item.title);
            AddMenuItems(sub, item.items);
        } else if (QAction* a = action(item.id)) {
            menu->addAction(a);
        }
    }
}

QMenu* CommandUi::BuildMenu(const std::string& title, const std::vector<MenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(TranslatedOrEmpty(title), parent);
    // The list holds plain pointers that Retranslate() follows, so a menu built here must still
    // exist whenever the language changes.
    m_menuTitles.emplace_back(menu, title);
    AddMenuItems(menu, items);
    // Items show the state of the moment they open.
    connect(menu, &QMenu::aboutToShow, this, &CommandUi::UpdateStates);
    return menu;
}

void CommandUi::BuildMenuBar(QMenuBar* bar, const std::vector<MenuLayout>& menus)
{
    for (const MenuLayout& layout : menus)
        bar->addMenu(BuildMenu(layout.title, layout.items, bar));
}

QImage CommandUi::StripImage(const QImage& strip, int index)
{
    // The images are squares side by side, as wide as the strip is high. With a strip of 64 x 16,
    // index 3 passes because 4 * 16 = 64 and is cut from x = 48; index 4 would need 80 pixels and
    // gives a null image.
    const int side = strip.height();
    if (strip.isNull() || index < 0 || side <= 0 || (index + 1) * side > strip.width())
        return {};
    return strip.copy(index * side, 0, side, side);
}

namespace {

// The picture of the switch button's other note kind: the note's own picture
// with its colour channels turned (the yellow bubble becomes a cyan one), so
// the button keeps its size whichever kind it offers.
QImage OtherNoteImage(const QImage& note)
{
    // ARGB32 stores each pixel as one QRgb, which the cast of the scan line below relies on.
    // Writing through scanLine() detaches the copy, so the caller's image keeps its colours.
    QImage other = note.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < other.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(other.scanLine(y));
        // Red takes blue, green takes red and blue takes green: yellow (255, 255, 0) becomes (0,
        // 255, 255). Alpha is kept, so the outline stays the same.
        for (int x = 0; x < other.width(); ++x)
            row[x] = qRgba(qBlue(row[x]), qRed(row[x]), qGreen(row[x]), qAlpha(row[x]));
    }
    return other;
}

} // namespace

QToolBar* CommandUi::BuildToolBar(const ToolbarLayout& layout, const QImage& strip)
{
    auto* bar = new QToolBar(m_window);
    // Taken untranslated, because QMainWindow::saveState() and restoreState() tell toolbars apart
    // by this name.
    bar->setObjectName(QString::fromStdString(layout.objectName));
    bar->setIconSize(QSize(layout.imageSize, layout.imageSize));
    for (const ToolbarButton& button : layout.buttons) {
        // In a toolbar an id of 0 is a separator; in a menu it can also be a submenu.
        if (button.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = action(button.id);
        if (!a)
            continue;
        const QImage image = StripImage(strip, button.image);
        // The action is shared, so the first toolbar that brings a picture sets the icon, and
        // later ones leave it alone.
        if (!image.isNull() && a->icon().isNull())
            a->setIcon(QIcon(QPixmap::fromImage(image)));
        // Gives the remaining note commands the recoloured picture. The button's own action got
        // its icon just above, so the null test passes over it.
        if (button.kind == ButtonKind::NoteSwitch && !image.isNull())
            for (int id : NoteSwitchCommands())
                if (QAction* other = action(id); other && other->icon().isNull())
                    other->setIcon(QIcon(QPixmap::fromImage(OtherNoteImage(image))));
        QWidget* w = nullptr;
        if (button.kind == ButtonKind::Plain) {
            bar->addAction(a);
            w = bar->widgetForAction(a);
        } else {
            w = AddSpecialButton(bar, button, a);
        }
        // A button without its picture grows to show its name instead.
        if (w)
            w->setMinimumSize(layout.buttonSize, layout.buttonSize);
    }
    m_barTitles.emplace_back(bar, layout.title);
    bar->setWindowTitle(TranslatedOrEmpty(layout.title));
    return bar;
}

QWidget* CommandUi::AddSpecialButton(QToolBar* bar, const ToolbarButton& button, QAction* a)
{
    QToolButton* w = nullptr;
    switch (button.kind) {
    case ButtonKind::NoteSwitch: {
        // The menu holds the shared command actions, so a choice here, in the main menu or by key
        // emits the same triggered signal, which the connections below use to change the button.
        m_switchMenu = new QMenu(bar);
        for (int id : NoteSwitchCommands())
            if (QAction* item = action(id))
                m_switchMenu->addAction(item);
        m_switch = new CSwitchButton(a, m_switchMenu, bar);
        // The button offers the kind chosen last, from wherever it was chosen.
        for (int id : NoteSwitchCommands())
            if (QAction* item = action(id))
                connect(item, &QAction::triggered, m_switch, [this, item] { m_switch->SetCommand(item); });
        w = m_switch;
        break;
    }
    case ButtonKind::Colour: {
        auto* colour = new CBCGColorMenuButton(a, {}, bar);
        colour->EnableAutomaticButton(
            TranslatedOrEmpty("Transparency").toStdString(), kAutomaticColour, true);
        colour->EnableOtherButton(TranslatedOrEmpty("Custom ").toStdString(), true);
        m_colourButtons[button.id] = colour;
        // The handler is looked up when the signal arrives, so SetAlphaPickedHandler() may be
        // called before or after the toolbar is built. The id is copied because the button layout
        // need not outlive this call.
        connect(colour, &CBCGColorMenuButton::alphaPicked, this, [this, id = button.id](int alpha) {
            if (m_alphaPicked)
                m_alphaPicked(id, alpha);
        });
        w = colour;
        break;
    }
    case ButtonKind::LineWidth:
        m_lineWidth = new CBCGLineTypeMenuButton(a, QString(), bar);
        w = m_lineWidth;
        break;
    case ButtonKind::Plain:
        break;
    }
    // Reached without a button only for Plain, which BuildToolBar() handles itself.
    if (!w)
        return nullptr;
    w->setIconSize(bar->iconSize());
    bar->addWidget(w);
    return w;
}

CBCGColorMenuButton* CommandUi::colourButton(int id) const
{
    auto it = m_colourButtons.find(id);
    return it == m_colourButtons.end() ? nullptr : it->second;
}

void CommandUi::GiveUpCommandKeys(QMdiSubWindow* window) const
{
    // A snapshot of the keys at the time of the call; keys given to commands later need another
    // call.
    QSet<QKeySequence> taken;
    for (const auto& [id, a] : m_actions)
        for (const QKeySequence& key : a->shortcuts())
            taken.insert(key);
    const QMenu* menu = window->systemMenu();
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        // Only the clashing keys go. If a command uses Ctrl+W and Close has Ctrl+W and Ctrl+F4,
        // Close keeps Ctrl+F4.
        QList<QKeySequence> kept = a->shortcuts();
        if (kept.removeIf([&](const QKeySequence& key) { return taken.contains(key); }) > 0)
            a->setShortcuts(kept);
    }
}

void CommandUi::UpdateStates()
{
    for (auto& [id, a] : m_actions) {
        const CommandState state = m_table.State(id);
        a->setEnabled(state.enabled);
        const std::string detail = m_table.Detail(id);
        // The second test catches a command whose detail has just become empty: it goes through
        // ShowDetail() once more to get its plain text back and leave m_detailed.
        if (!detail.empty() || m_detailed.contains(id))
            ShowDetail(id, *a, detail);
        // setChecked() emits toggled but not triggered, so this refresh cannot run the command.
        if (a->isCheckable())
            a->setChecked(state.checked);
    }
}

void CommandUi::Retranslate()
{
    // Find() is used without a null check because action() stores only ids the table knows; the
    // table must keep those entries. The text is written without its detail, which the next
    // UpdateStates() adds again.
    for (auto& [id, a] : m_actions)
        TranslateAction(*m_table.Find(id), *a);
    for (auto& [menu, title] : m_menuTitles)
        menu->setTitle(TranslatedOrEmpty(title));
    for (auto& [bar, title] : m_barTitles)
        bar->setWindowTitle(TranslatedOrEmpty(title));
}

void CommandUi::ShowDetail(int id, QAction& a, const std::string& detail)
{
    const CommandInfo* info = m_table.Find(id);
    if (!info)
        return;
    QString text = TranslatedOrEmpty(info->text);
    if (detail.empty()) {
        m_detailed.erase(id);
    } else {
        m_detailed.insert(id);
        // Qt menus draw what follows a tab in the shortcut column, so the detail goes before it:
        // "Undo\tCtrl+Z" with "Move" becomes "Undo Move\tCtrl+Z". Without a tab it goes at the
        // end.
        const qsizetype tab = text.indexOf('\t');
        text.insert(tab < 0 ? text.size() : tab, ' ' + TranslatedOrEmpty(detail));
    }
    if (a.text() != text)
        a.setText(text);
}

void CommandUi::TranslateAction(const CommandInfo& info, QAction& a)
{
    a.setText(TranslatedOrEmpty(info.text));
    const QString tip = TranslatedOrEmpty(CommandTable::TooltipOf(info));
    a.setToolTip(tip);
    // Tool buttons that show text use the icon text, so they get the tip and not the menu text
    // with its key.
    a.setIconText(tip);
    // The status bar shows it while the pointer is over the item or button.
    a.setStatusTip(tip);
}

} // namespace kv
