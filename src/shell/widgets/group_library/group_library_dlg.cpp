/*
 * Lets the user pick, rename or delete a group of the library, with a tip for the group under the
 * mouse. The list is sorted apart from the library, so each item carries its group's address and
 * EntryOfRow turns a row back into a library index before anything is changed. Insert stores that
 * index in m_selected and accepts the dialog; rename and delete act on the library at once, so
 * Cancel does not undo them.
 */
#include "shell/widgets/group_library/group_library_dlg.h"

#include "objects/shap.h"
#include "shell/group_library.h"
#include "shell/widgets/group_library/group_name_dlg.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/timeline/obj_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace kv {

namespace {

// The item data under this role is the group's address as a void pointer. It must go in and come
// out as that type, since the cast back to Shap is unchecked.
constexpr int kGroupRole = Qt::UserRole;

} // namespace

// The name question is kept as a callable that returns nothing when the user cancels, so OnRename
// does not deal with the name dialog itself.
CEduDlg5::CEduDlg5(GroupLibrary& library, QWidget* parent)
    : QDialog(parent)
    , m_library(library)
    , m_askName([this](const std::string& current) -> std::optional<std::string> {
        CEduDlg4 dlg(&m_library, this);
        dlg.SetName(current);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.name();
    })
{
    setWindowTitle("Group library");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Select a Group you'd like to insert.", this));
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName("groups");
    m_list->setMouseTracking(true);
    // Mouse events of a list arrive at its viewport, so the filter sits there. Mouse tracking
    // makes moves arrive with no button pressed, which the tip needs.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CEduDlg5::OnInsert);
    row->addWidget(m_list, 1);
    auto* side = new QVBoxLayout;
    auto addButton = [&](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    QPushButton* ok = addButton("ok", "&OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CEduDlg5::OnInsert);
    connect(addButton("cancel", "&Cancel"), &QPushButton::clicked, this, &CEduDlg5::reject);
    m_rename = addButton("rename", "Rename...");
    connect(m_rename, &QPushButton::clicked, this, &CEduDlg5::OnRename);
    m_delete = addButton("delete", "Delete");
    connect(m_delete, &QPushButton::clicked, this, &CEduDlg5::OnDelete);
    side->addStretch();
    row->addLayout(side);
    layout->addLayout(row);
    resize(380, 280);
    TranslateWindow(this);

    for (const GroupEntry& entry : m_library.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString("  " + entry.name), m_list);
        // The library entry keeps ownership; the item only borrows the address and must go when
        // its group is removed.
        item->setData(kGroupRole, QVariant::fromValue(static_cast<void*>(entry.group.get())));
    }
    // Sorted once: a renamed item keeps its place.
    m_list->sortItems();
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    UpdateButtons();
}

CEduDlg5::~CEduDlg5()
{
    HideObjectTip();
}

// Finds the entry by address, not by position. If the library holds Tree, then Apple, the sorted
// list shows Apple in row 0, and that row gives index 1. A row without an item, such as -1 in an
// empty list, gives nothing. The index holds only until the library's entries change.
std::optional<size_t> CEduDlg5::EntryOfRow(int row) const
{
    const QListWidgetItem* item = m_list->item(row);
    if (!item)
        return std::nullopt;
    const void* group = item->data(kGroupRole).value<void*>();
    const auto& entries = m_library.entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].group.get() == group)
            return i;
    return std::nullopt;
}

void CEduDlg5::UpdateButtons()
{
    const bool any = m_list->count() > 0;
    m_rename->setEnabled(any);
    m_delete->setEnabled(any);
}

void CEduDlg5::OnInsert()
{
    // With no current row the selection is empty, yet the dialog is still accepted, so callers
    // have to check for a selection as well.
    m_selected = EntryOfRow(m_list->currentRow());
    accept();
}

void CEduDlg5::OnRename()
{
    const int row = m_list->currentRow();
    const std::optional<size_t> entry = EntryOfRow(row);
    if (!entry)
        return;
    const std::optional<std::string> name = m_askName(m_library.entries()[*entry].name);
    if (!name)
        return;
    m_library.Rename(*entry, *name);
    m_list->item(row)->setText(QString::fromStdString(*name));
    m_list->setCurrentRow(row);
}

void CEduDlg5::OnDelete()
{
    const int row = m_list->currentRow();
    const std::optional<size_t> entry = EntryOfRow(row);
    if (!entry)
        return;
    // The tip may be showing the group about to go, so it is hidden before the library lets go of
    // it.
    HideObjectTip();
    // takeItem hands the item to the caller, who must delete it. The index was looked up before
    // this, while the item still held the address.
    delete m_list->takeItem(row);
    m_library.Remove(*entry);
    // Keeps the selection near the deleted row: after deleting row 2 of three, two rows remain and
    // min(2, 1) selects row 1.
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    UpdateButtons();
}

bool CEduDlg5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            // Qt does not support exceptions leaving an event handler, so a tip that fails is
            // dropped and the list works on.
            try {
                const auto* move = static_cast<QMouseEvent*>(event);
                QListWidgetItem* item = m_list->itemAt(move->position().toPoint());
                if (!item) {
                    HideObjectTip();
                } else if (auto* group = static_cast<Shap*>(item->data(kGroupRole).value<void*>())) {
                    // The item's rectangle is relative to the viewport, while the tip takes screen
                    // coordinates, so its corner is mapped first.
                    const QRect r = m_list->visualItemRect(item);
                    const QPoint topLeft = m_list->viewport()->mapToGlobal(r.topLeft());
                    const QPoint at = move->globalPosition().toPoint();
                    ShowObjectTip(at.x() + 20, at.y(), group,
                        Rect { topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height() });
                }
            } catch (const std::exception&) {
            }
        } else if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) {
            HideObjectTip();
        }
    }
    // The event is passed on, so the list still handles its own clicks and moves.
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
