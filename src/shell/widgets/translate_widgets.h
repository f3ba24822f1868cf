// Translation of whole windows and menus through the program's translation
// table. GUI thread only.
#pragma once

class QWidget;
class QMenu;
class QString;

namespace kv {

// Translates the window's own title and the texts of its buttons, labels,
// group boxes and check boxes, and of every child window below it.
void TranslateWindow(QWidget* window);

// Translates the texts of every item of the menu and of its submenus.
void TranslateMenu(QMenu* menu);

// The translation of one text (the source text when the table has none).
QString TranslateText(const char* text);

} // namespace kv
