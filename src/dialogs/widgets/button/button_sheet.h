// CButtonSheet: the button wizard. It edits a working copy of a button: the
// kind page chooses what kind of button it is, the appearance page of that
// kind (simple, special, custom; the invisible button has none) sets its
// look with a live Test Button, and the event page edits its actions.
// Finish ends it with QDialog::Accepted; the caller copies the working copy
// back. GUI thread only.
#pragma once

#include "dialogs/button/button_wizard_model.h"

#include <QWizard>

#include <filesystem>
#include <functional>

namespace kv {

class SButton;
class ShapList;
class glimpser;

// The event page of the wizard and what it does on Finish. The action
// editor installs the maker (SetButtonEventPageMaker); without one the
// wizard shows an empty page titled "Event".
struct ButtonEventPage {
    QWizardPage* page = nullptr;
    std::function<void()> finish;
};
using ButtonEventPageMaker = std::function<ButtonEventPage(SButton& copy, const glimpser* document)>;
void SetButtonEventPageMaker(ButtonEventPageMaker maker);

// Where the wizard finds its pictures and lists.
struct ButtonSheetPlaces {
    std::filesystem::path styleImages; // program folder / "images"
    std::filesystem::path customImages; // data folder / "images"
    std::filesystem::path customSets; // data folder / "cumbut.dat"
};

class CButtonSheet : public QWizard {
    Q_OBJECT
public:
    enum PageId { kKindPage = 0, kSimplePage, kStylePage, kCustomPage, kEventPage };

    // Edits copy (not owned); container (may be null) takes the face
    // pictures the pages load; document (may be null) is handed to the
    // event page.
    CButtonSheet(SButton& copy, ShapList* container, const glimpser* document, ButtonSheetPlaces places,
        QWidget* parent = nullptr);

    SButton& button() const { return m_button; }
    ButtonPageList& pageList() { return m_pages; }
    ShapList* container() const { return m_container; }
    const ButtonSheetPlaces& places() const { return m_places; }

    void done(int result) override;

private:
    SButton& m_button;
    ShapList* m_container;
    ButtonSheetPlaces m_places;
    ButtonPageList m_pages;
    ButtonEventPage m_event;
};

// Runs the wizard modally over the copy; true when the user finished it.
bool RunButtonWizard(QWidget* parent, SButton& copy, ShapList* container, const glimpser* document,
    const ButtonSheetPlaces& places);

} // namespace kv
