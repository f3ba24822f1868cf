/*
 * Builds the sound page's widgets and connects them to m_model, which holds the choices. A user
 * action goes to the model first, and showEvents, showSoundChoice and updateSchemeButtons then
 * copy the model's state back into the widgets. Rows of m_sounds run parallel to m_model.items(),
 * rows of m_schemes to m_model.schemes(), and rows of m_events are event numbers, so an index
 * passes between widget and model unchanged. Code that changes one of these lists has to change
 * the matching widget in the same step. Nothing here ends the edit: the owner does that by calling
 * Ok or Cancel on model().
 */
#include "dialogs/widgets/mouse_sheet/mouse_page1.h"

#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace kv {

CMousePage1::CMousePage1(
    glimpser* document, std::filesystem::path soundFolder, SoundListFiles lists, QWidget* parent)
    : QWidget(parent)
    , m_model(document, std::move(soundFolder), std::move(lists))
{
    setObjectName("soundPage");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(TranslatedQ("Scheme"), this), 0, 0);
    m_schemes = new QComboBox(this);
    m_schemes->setObjectName("schemes");
    m_schemes->setEditable(true);
    // Without NoInsert, pressing Enter in the editable field would add a row that
    // m_model.schemes() lacks, and later row numbers would no longer match.
    m_schemes->setInsertPolicy(QComboBox::NoInsert);
    for (const SoundScheme& s : m_model.schemes())
        m_schemes->addItem(QString::fromStdString(s.name));
    // Adding the first row to an empty combo box can make it current; -1 opens the page with no
    // scheme chosen.
    m_schemes->setCurrentIndex(-1);
    m_schemes->setMinimumWidth(240);
    auto* schemeRow = new QHBoxLayout;
    schemeRow->addWidget(m_schemes, 1);
    m_save = new QPushButton(TranslatedQ("&Save"), this);
    m_save->setObjectName("saveScheme");
    m_delete = new QPushButton(TranslatedQ("&Delete"), this);
    m_delete->setObjectName("deleteScheme");
    schemeRow->addWidget(m_save);
    schemeRow->addWidget(m_delete);
    grid->addLayout(schemeRow, 1, 0, 1, 2);

    grid->addWidget(new QLabel(TranslatedQ("Mouse event"), this), 2, 0);
    m_events = new QTreeWidget(this);
    m_events->setObjectName("events");
    m_events->setColumnCount(2);
    m_events->setHeaderHidden(true);
    m_events->setRootIsDecorated(false);
    m_events->setMinimumSize(360, 90);
    m_events->setColumnWidth(0, 110);
    for (int e = 0; e < EVENT_COUNT; ++e) {
        auto* item = new QTreeWidgetItem(m_events);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        item->setSizeHint(0, QSize(100, 24));
    }
    grid->addWidget(m_events, 3, 0, 1, 2);

    grid->addWidget(new QLabel(TranslatedQ("Sound file"), this), 4, 0);
    auto* soundRow = new QHBoxLayout;
    m_sounds = new QComboBox(this);
    m_sounds->setObjectName("sounds");
    // The first item is recognised by its address, not its text, and is shown as "Mute" whatever
    // its text says. Row 0 therefore stands for no sound, which the Play handler below relies on.
    for (const SoundItem& item : m_model.items())
        m_sounds->addItem(&item == &m_model.items().front() ? TranslatedQ("Mute")
                                                            : QString::fromStdString(ShownName(item.text)));
    soundRow->addWidget(m_sounds, 1);
    auto* browseButton = new QPushButton(TranslatedQ("&Browse..."), this);
    browseButton->setObjectName("browse");
    m_play = new QPushButton(TranslatedQ("&Play"), this);
    m_play->setObjectName("play");
    soundRow->addWidget(browseButton);
    soundRow->addWidget(m_play);
    grid->addLayout(soundRow, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);

    // The signal carries a null item when no row is current; the model is then given -1 as its
    // event. The sound list is refreshed because each event has its own choice.
    connect(m_events, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_model.SelectEvent(item ? m_events->indexOfTopLevelItem(item) : -1);
        showSoundChoice();
    });
    // The activated signal comes only from the user, not from setCurrentIndex, so showSoundChoice
    // can move the list without calling ChooseItem again.
    connect(m_sounds, &QComboBox::activated, this, [this](int index) {
        m_model.ChooseItem(index);
        showEvents();
        m_play->setEnabled(m_model.canPlay());
    });
    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_play, &QPushButton::clicked, this, [this] {
        const int item = m_sounds->currentIndex();
        // Skips both row 0 (Mute) and -1 (no current row).
        if (item > 0)
            m_preview.Play(m_model.ResolveSoundPath(m_model.items()[size_t(item)].text));
    });
    connect(m_schemes, &QComboBox::activated, this, [this](int index) {
        m_model.ChooseScheme(index);
        showEvents();
        updateSchemeButtons();
    });
    // The text also changes while the user types, and whether Save is enabled depends on the name
    // typed so far.
    connect(m_schemes, &QComboBox::editTextChanged, this, [this] { updateSchemeButtons(); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        const std::string name = m_schemes->currentText().toStdString();
        const size_t before = m_model.schemes().size();
        m_model.SaveScheme(name);
        // A changed count tells that the name was new. With 3 schemes before and 4 after, row 3 is
        // added and made current; this relies on the model appending the new scheme. Saving under
        // a name that leaves the count as it was adds no second row.
        if (m_model.schemes().size() != before) {
            m_schemes->addItem(QString::fromStdString(name));
            m_schemes->setCurrentIndex(m_schemes->count() - 1);
        }
        updateSchemeButtons();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The row must be read before DeleteScheme, because schemeSelection() afterwards gives the
        // selection that follows the deletion, which is set below.
        const int index = m_model.schemeSelection();
        m_model.DeleteScheme();
        m_schemes->removeItem(index);
        m_schemes->setCurrentIndex(m_model.schemeSelection());
        updateSchemeButtons();
    });

    // Done after the connections, so that making row 0 current also selects event 0 in the model.
    m_events->setCurrentItem(m_events->topLevelItem(0));
    showEvents();
    showSoundChoice();
    updateSchemeButtons();
}

// Refills both columns of the rows the constructor made, so it must not run before they exist. The
// order of names is the order of the event numbers.
void CMousePage1::showEvents()
{
    const QString names[EVENT_COUNT]
        = { TranslatedQ("Click"), TranslatedQ("Double click"), TranslatedQ("Press key") };
    for (int e = 0; e < EVENT_COUNT; ++e) {
        const QString sound = QString::fromStdString(ShownName(m_model.sound(e)));
        m_events->topLevelItem(e)->setText(0, names[e]);
        m_events->topLevelItem(e)->setText(1, sound);
    }
}

void CMousePage1::showSoundChoice()
{
    m_sounds->setCurrentIndex(m_model.itemSelection());
    m_play->setEnabled(m_model.canPlay());
}

void CMousePage1::updateSchemeButtons()
{
    m_save->setEnabled(m_model.canSaveScheme(m_schemes->currentText().toStdString()));
    m_delete->setEnabled(m_model.canDeleteScheme() && m_schemes->currentIndex() >= 0);
}

void CMousePage1::browse()
{
    const QString file = QFileDialog::getOpenFileName(
        this, TranslatedQ("Open"), QString(), TranslatedQ("All Formats (*.wav);;All Files (*)"));
    if (file.isEmpty())
        return;
    // Compares the counts as Save does: only when the model took the file as a new item is a row
    // added, from the last item. In either case the list then moves to the item the model has
    // selected.
    const size_t before = m_model.items().size();
    m_model.Browse(file.toStdString());
    if (m_model.items().size() != before)
        m_sounds->addItem(QString::fromStdString(ShownName(m_model.items().back().text)));
    m_sounds->setCurrentIndex(m_model.itemSelection());
    showEvents();
}

} // namespace kv
