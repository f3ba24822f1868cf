/*
 * Shows two pages but creates the second only when its tab is first opened. Until then tab 1 holds
 * an empty widget and m_page1 is null, which accept and reject take to mean that the page was not
 * visited. The constructor keeps the document, folder and lists so that openSoundPage can build
 * the page later.
 */
#include "dialogs/widgets/mouse_sheet/mouse_sheet2.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/mouse_sheet/mouse_page0.h"
#include "dialogs/widgets/mouse_sheet/mouse_page1.h"
#include "platform/app_services.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

CMouseSheet2::CMouseSheet2(const QString& caption, glimpser* document, MouseArrow& library,
    std::filesystem::path soundFolder, SoundListFiles lists, int firstPage, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
    , m_soundFolder(std::move(soundFolder))
    , m_lists(std::move(lists))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("mouseTabs");
    m_page0 = new CMousePage0(document, library, m_tabs);
    m_tabs->addTab(m_page0, TranslatedQ("Pointers"));
    m_tabs->addTab(new QWidget(m_tabs), TranslatedQ("Sound"));
    // Connected before firstPage is applied, so that opening the sheet on page 1 creates the Sound
    // page too.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            openSoundPage();
    });
    layout->addWidget(m_tabs, 1);
    AddOkCancelButtons(*this, *layout);
    if (firstPage == 1)
        m_tabs->setCurrentIndex(1);
}

void CMouseSheet2::openSoundPage()
{
    if (m_page1)
        return;
    // Swapping the tab changes the current index twice; the blocker keeps those passing changes
    // from being signalled.
    QSignalBlocker block(m_tabs);
    m_page1 = new CMousePage1(m_document, m_soundFolder, m_lists, m_tabs);
    QWidget* placeholder = m_tabs->widget(1);
    m_tabs->removeTab(1);
    // removeTab does not delete the page. The deletion waits for the event loop because this runs
    // inside the tab widget's own signal.
    placeholder->deleteLater();
    m_tabs->insertTab(1, m_page1, TranslatedQ("Sound"));
    m_tabs->setCurrentIndex(1);
}

void CMouseSheet2::accept()
{
    m_page0->model().Ok();
    if (m_page1)
        m_page1->model().Ok();
    QDialog::accept();
}

// QDialog also calls this for Escape and for closing the window, so both reach the models' Cancel.
void CMouseSheet2::reject()
{
    m_page0->model().Cancel();
    if (m_page1)
        m_page1->model().Cancel();
    QDialog::reject();
}

} // namespace kv
