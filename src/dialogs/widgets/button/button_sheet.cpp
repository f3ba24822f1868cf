/*
 * Builds the button wizard and runs it modally over a working copy of a button. The constructor
 * calls the installed event page maker before it adds the pages, since the event page is wrapped
 * in a shell and numbered like the others; a maker installed later only reaches the next wizard.
 * Finish and cancel both end in done, so the saving of the custom sets and the event page's
 * closing step hang there.
 */
#include "dialogs/widgets/button/button_sheet.h"

#include "dialogs/widgets/button/button_pages.h"
#include "objects/s_button.h"
#include "platform/app_services.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kv {

namespace {

ButtonEventPageMaker& installedMaker()
{
    // Made at the first call, so a maker can be installed even while other static objects are
    // still being set up.
    static ButtonEventPageMaker maker;
    return maker;
}

// The event page with its next and back steps in the wizard's page list.
class EventPageShell : public QWizardPage {
public:
    EventPageShell(CButtonSheet& sheet, QWizardPage* inner)
        : m_sheet(sheet)
    {
        setTitle(QString::fromStdString(Translated(ButtonPageTitle(ButtonPage::Event))));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes inner a child of the shell, which then owns it. The wizard knows only
        // the shell, so it does not call inner's own initializePage or validatePage.
        if (inner)
            layout->addWidget(inner);
        else
            layout->addStretch();
        setFinalPage(true);
    }
    int nextId() const override { return -1; }

private:
    CButtonSheet& m_sheet;
};

} // namespace

void SetButtonEventPageMaker(ButtonEventPageMaker maker)
{
    installedMaker() = std::move(maker);
}

CButtonSheet::CButtonSheet(
    SButton& copy, ShapList* container, const glimpser* document, ButtonSheetPlaces places, QWidget* parent)
    : QWizard(parent)
    , m_button(copy)
    , m_container(container)
    , m_places(std::move(places))
{
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setWindowTitle(QString::fromStdString(Translated(ButtonPageTitle(ButtonPage::Kind))));
    if (installedMaker())
        m_event = installedMaker()(copy, document);
    setPage(kKindPage, new CButtonPage0(*this));
    setPage(kSimplePage, new CButtonPage2(*this));
    setPage(kStylePage, new CButtonPage3(*this));
    setPage(kCustomPage, new CButtonPage4(*this));
    setPage(kEventPage, new EventPageShell(*this, m_event.page));
    setStartId(kKindPage);
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (QWizardPage* p = page(id))
            setWindowTitle(p->title());
    });
}

void CButtonSheet::done(int result)
{
    // The custom page keeps its set list however the wizard is left.
    if (currentId() == kCustomPage)
        static_cast<CButtonPage4*>(page(kCustomPage))->SaveSets();
    // Runs before the base class ends the dialog, so the copy holds the actions by the time exec
    // returns to the caller.
    if (result == QDialog::Accepted && m_event.finish)
        m_event.finish();
    QWizard::done(result);
}

bool RunButtonWizard(QWidget* parent, SButton& copy, ShapList* container, const glimpser* document,
    const ButtonSheetPlaces& places)
{
    CButtonSheet sheet(copy, container, document, places, parent);
    return sheet.exec() == QDialog::Accepted;
}

} // namespace kv
