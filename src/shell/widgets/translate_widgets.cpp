#include "shell/widgets/translate_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include "platform/app_services.h"

namespace kv {

namespace {

// Where an object keeps the source of one of its texts and the text it was
// given; a window title and a text are kept apart.
struct Kept {
    const char* source;
    const char* shown;
};
constexpr Kept kText { "kvSourceText", "kvShownText" };
constexpr Kept kTitle { "kvSourceTitle", "kvShownTitle" };
// A page of a tab widget keeps the source of its tab's text.
constexpr Kept kTab { "kvSourceTab", "kvShownTab" };

// The translation of a text an object shows. A second translation starts
// again from the kept source, unless the text changed in the meantime.
QString translateShown(QObject* object, const QString& shown, Kept kept = kText)
{
    QString source = shown;
    const QVariant keptSource = object->property(kept.source);
    if (keptSource.isValid() && object->property(kept.shown).toString() == shown)
        source = keptSource.toString();
    if (source.isEmpty())
        return shown;
    const QString translated = QString::fromStdString(Translated(source.toStdString()));
    object->setProperty(kept.source, source);
    object->setProperty(kept.shown, translated);
    return translated;
}

void translateOne(QWidget* w)
{
    if (w->isWindow() && !w->windowTitle().isEmpty())
        w->setWindowTitle(translateShown(w, w->windowTitle(), kTitle));
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (QWidget* page = tabs->widget(i))
                tabs->setTabText(i, translateShown(page, tabs->tabText(i), kTab));
    }
    // Values that code fills in are no texts of the program.
    if (IsKeptUntranslated(w))
        return;
    // Toolbar buttons show their action's text; actions are translated with
    // the menus and toolbars that hold them.
    if (qobject_cast<QToolButton*>(w))
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(translateShown(w, button->text()));
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(translateShown(w, label->text()));
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(translateShown(w, group->title()));
}

} // namespace

void TranslateWindow(QWidget* window)
{
    if (!window)
        return;
    translateOne(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Menus have their own translation.
        if (!qobject_cast<QMenu*>(child))
            translateOne(child);
    }
}

void TranslateMenu(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        action->setText(translateShown(action, action->text()));
        if (QMenu* sub = action->menu())
            TranslateMenu(sub);
    }
}

QString TranslateText(const char* text)
{
    return TranslatedQ(text);
}

} // namespace kv
