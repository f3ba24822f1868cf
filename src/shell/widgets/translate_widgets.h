// Translation of whole windows and menus through the program's translation
// table. GUI thread only.
//
// Each widget and menu item remembers the source text it was translated
// from, so translating it again after the table changed shows the new
// translation instead of looking up the old one. A text that code set since
// the last translation counts as a new source text.
#pragma once

class QWidget;
class QMenu;
class QString;

namespace kv {

// Translates the window's own title and the texts of its buttons (push, check
// and radio buttons), labels, group boxes and the tabs of its tab widgets, and
// those of every child widget below it. Edit boxes, lists, combo boxes and
// toolbar buttons are not touched (their items are values, or are translated
// by the code that fills them in), nor widgets marked KeepUntranslated.
void TranslateWindow(QWidget* window);

// Translates the texts of every item of the menu and of its submenus (the
// submenu's own title included), depth first. Separators are left alone.
void TranslateMenu(QMenu* menu);

// The translation of one text (the source text when the table has none).
QString TranslateText(const char* text);

} // namespace kv
