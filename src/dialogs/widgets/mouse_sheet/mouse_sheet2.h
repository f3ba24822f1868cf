// The "Mouse" sheet: the Pointers page and the Sound page, with OK and
// Cancel. OK and Cancel reach only the pages the user opened (the Pointers
// page always is): a sheet closed without a visit to the Sound page changes
// no sound and writes no list.
#pragma once

#include "dialogs/mouse_sheet/sound_lists.h"

#include <QDialog>

#include <filesystem>

class QTabWidget;

namespace kv {

class CMousePage0;
class CMousePage1;
class MouseArrow;
class glimpser;

class CMouseSheet2 : public QDialog {
    Q_OBJECT
public:
    // document may be null; library, the program's sound folder and the
    // sound lists' places are the pages' (see their models).
    CMouseSheet2(const QString& caption, glimpser* document, MouseArrow& library,
        std::filesystem::path soundFolder, SoundListFiles lists, int firstPage, QWidget* parent = nullptr);

    CMousePage0* pointersPage() const { return m_page0; }
    // Null until the Sound page was first shown.
    CMousePage1* soundPage() const { return m_page1; }
    QTabWidget* tabs() const { return m_tabs; }

    void accept() override;
    void reject() override;

private:
    void openSoundPage();

    glimpser* m_document;
    std::filesystem::path m_soundFolder;
    SoundListFiles m_lists;
    QTabWidget* m_tabs = nullptr;
    CMousePage0* m_page0 = nullptr;
    CMousePage1* m_page1 = nullptr;
};

} // namespace kv
