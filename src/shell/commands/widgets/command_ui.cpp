#include "shell/commands/widgets/command_ui.h"

#include "shell/widgets/translate_widgets.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>

namespace kv {

namespace {

QString Translated(const std::string& source)
{
    return source.empty() ? QString() : TranslateText(source.c_str());
}

} // namespace

CommandUi::CommandUi(CommandTable& table, QMainWindow* window)
    : QObject(window)
    , m_table(table)
    , m_window(window)
{
    for (const CommandInfo& info : m_table.Commands()) {
        QAction* a = action(info.id);
        if (!info.shortcut.empty()) {
            a->setShortcut(QKeySequence(QString::fromStdString(info.shortcut), QKeySequence::PortableText));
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
    a->setEnabled(false);
    TranslateAction(*info, *a);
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
            QMenu* sub = menu->addMenu(Translated(item.title));
            m_menuTitles.emplace_back(sub, item.title);
            AddMenuItems(sub, item.items);
        } else if (QAction* a = action(item.id)) {
            menu->addAction(a);
        }
    }
}

QMenu* CommandUi::BuildMenu(const std::string& title, const std::vector<MenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(Translated(title), parent);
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
    const int side = strip.height();
    if (strip.isNull() || index < 0 || side <= 0 || (index + 1) * side > strip.width())
        return {};
    return strip.copy(index * side, 0, side, side);
}

QToolBar* CommandUi::BuildToolBar(const ToolbarLayout& layout, const QImage& strip)
{
    auto* bar = new QToolBar(m_window);
    bar->setObjectName(QString::fromStdString(layout.objectName));
    bar->setIconSize(QSize(layout.imageSize, layout.imageSize));
    for (const ToolbarButton& button : layout.buttons) {
        if (button.id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* a = action(button.id);
        if (!a)
            continue;
        const QImage image = StripImage(strip, button.image);
        if (!image.isNull() && a->icon().isNull())
            a->setIcon(QIcon(QPixmap::fromImage(image)));
        bar->addAction(a);
        // A button without its picture grows to show its name instead.
        if (QWidget* w = bar->widgetForAction(a))
            w->setMinimumSize(layout.buttonSize, layout.buttonSize);
    }
    m_barTitles.emplace_back(bar, layout.title);
    bar->setWindowTitle(Translated(layout.title));
    return bar;
}

void CommandUi::UpdateStates()
{
    for (auto& [id, a] : m_actions) {
        const CommandState state = m_table.State(id);
        a->setEnabled(state.enabled);
        if (a->isCheckable())
            a->setChecked(state.checked);
    }
}

void CommandUi::Retranslate()
{
    for (auto& [id, a] : m_actions)
        TranslateAction(*m_table.Find(id), *a);
    for (auto& [menu, title] : m_menuTitles)
        menu->setTitle(Translated(title));
    for (auto& [bar, title] : m_barTitles)
        bar->setWindowTitle(Translated(title));
}

void CommandUi::TranslateAction(const CommandInfo& info, QAction& a)
{
    a.setText(Translated(info.text));
    const QString tip = Translated(CommandTable::TooltipOf(info));
    a.setToolTip(tip);
    a.setIconText(tip);
}

} // namespace kv
