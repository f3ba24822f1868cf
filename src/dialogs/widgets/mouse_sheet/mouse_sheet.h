// The second mouse-effect sheet: the pages "Pointers", "Audio" and "Hotkey"
// with OK and Cancel. Its pages are layouts without behaviour: their
// controls show nothing and do nothing, and OK and Cancel change nothing.
// No command opens the sheet. GUI thread only.
#pragma once

#include <QDialog>
#include <QWidget>

class QComboBox;
class QListWidget;
class QTabWidget;

namespace kv {

// The layout the pointer and audio pages share: the scheme list with "Save
// As..." and "Delete", the list of what can be customised, "Browse..." and,
// on the audio page, "Play".
class MouseSchemeLayoutPage : public QWidget {
    Q_OBJECT
public:
    QComboBox* schemes() const { return m_schemes; }
    QListWidget* items() const { return m_items; }

protected:
    MouseSchemeLayoutPage(const char* caption, bool withPlay, QWidget* parent);

private:
    QComboBox* m_schemes = nullptr;
    QListWidget* m_items = nullptr;
};

class CMousePointerPage : public MouseSchemeLayoutPage {
    Q_OBJECT
public:
    explicit CMousePointerPage(QWidget* parent = nullptr);
};

class CMouseAudioPage : public MouseSchemeLayoutPage {
    Q_OBJECT
public:
    explicit CMouseAudioPage(QWidget* parent = nullptr);
};

// An empty page.
class CMouseHotkeyPage : public QWidget {
    Q_OBJECT
public:
    explicit CMouseHotkeyPage(QWidget* parent = nullptr);
};

class CMouseSheet : public QDialog {
    Q_OBJECT
public:
    // caption: the sheet's title as given; firstPage: 0 to 2, the page shown
    // first.
    CMouseSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs = nullptr;
};

} // namespace kv
