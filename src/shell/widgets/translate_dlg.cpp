/*
 * Edits translations row by row and keeps each one in step in three places: m_rows, the list's
 * second column and the table. FillList harvests texts, reads m_rows from the table and rebuilds
 * the list, so list row i always stands for m_rows[i]. m_current, not the list's own selection,
 * says which row the two text boxes belong to. Typed text lives only in the box until
 * CommitTranslation stores it, so moving to another row, saving, opening a file and closing all
 * call it before they go on.
 */
#include "shell/widgets/translate_dlg.h"

#include "platform/app_services.h"
#include "shell/translation/widgets/harvest_dialogs.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace kv {

namespace {

constexpr const char* kFileFilter = "Resource files (*.res);;All Files (*)";

QColor FromColorRef(uint32_t c)
{
    // The lowest byte is red: 0x000080FF gives red 255, green 128 and blue 0.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

uint32_t ToColorRef(const QColor& c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Fills each row with its mark's colour and draws the two texts 5 pixels
// inside their columns, whatever the list's own selection is.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(CTranslateDlg* dlg)
        : QStyledItemDelegate(dlg)
        , m_dlg(dlg)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->fillRect(option.rect, FromColorRef(m_dlg->RowColor(size_t(index.row()))));
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect text = option.rect.adjusted(5, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    CTranslateDlg* m_dlg;
};

QString Tr(const char* text)
{
    return TranslateText(text);
}

} // namespace

CTranslateDlg::CTranslateDlg(TranslationTable& table, std::filesystem::path dataFolder, QWidget* parent)
    : QDialog(parent)
    , m_table(table)
    , m_dataFolder(std::move(dataFolder))
    , m_box([this](const std::string& text, unsigned style) {
        return CMainFrame::RunMainMessageBox(this, text, style);
    })
{
    setWindowTitle("Translate");
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* text, void (CTranslateDlg::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise; Enter in the find line
        // could then press one of them, such as Delete, besides starting the search.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    addButton("delete", "&Delete", &CTranslateDlg::OnDelete);
    addButton("search", "&Search...", &CTranslateDlg::OnSearch);
    addButton("save", "Sa&ve...", &CTranslateDlg::OnSave);
    addButton("open", "&Open...", &CTranslateDlg::OnOpen);
    addButton("clear", "&Clear translate string", &CTranslateDlg::OnClear);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The find bar: shown by Search, it stays until closed.
    m_findBar = new QWidget(this);
    m_findBar->setObjectName("findBar");
    auto* find = new QHBoxLayout(m_findBar);
    find->setContentsMargins(0, 0, 0, 0);
    find->addWidget(new QLabel("Find what:", m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName("findText");
    find->addWidget(m_findText, 1);
    m_matchCase = new QCheckBox("Match &case", m_findBar);
    m_matchCase->setObjectName("matchCase");
    find->addWidget(m_matchCase);
    auto* up = new QRadioButton("&Up", m_findBar);
    up->setObjectName("up");
    m_down = new QRadioButton("&Down", m_findBar);
    m_down->setObjectName("down");
    m_down->setChecked(true);
    find->addWidget(up);
    find->addWidget(m_down);
    auto* next = new QPushButton("&Find Next", m_findBar);
    next->setObjectName("findNext");
    next->setAutoDefault(false);
    connect(next, &QPushButton::clicked, this, &CTranslateDlg::OnFindNext);
    connect(m_findText, &QLineEdit::returnPressed, this, &CTranslateDlg::OnFindNext);
    find->addWidget(next);
    auto* close = new QPushButton("Close", m_findBar);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, m_findBar, &QWidget::hide);
    find->addWidget(close);
    m_findBar->hide();
    layout->addWidget(m_findBar);

    layout->addWidget(new QLabel("String list:", this));
    m_list = new QTreeWidget(this);
    m_list->setObjectName("list");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({ "string", "translate" });
    m_list->header()->resizeSection(0, 280);
    m_list->header()->resizeSection(1, 280);
    m_list->setItemDelegate(new RowDelegate(this));
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CTranslateDlg::OnSelectionChanged);
    // A click on a row puts the cursor in the translation box, so typing can start at once.
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { m_translation->setFocus(); });
    layout->addWidget(m_list, 1);

    m_source = new QPlainTextEdit(this);
    m_source->setObjectName("source");
    m_source->setReadOnly(true);
    m_source->setMaximumHeight(60);
    layout->addWidget(m_source);
    layout->addWidget(new QLabel("Translate string:", this));
    m_translation = new QPlainTextEdit(this);
    m_translation->setObjectName("translation");
    m_translation->setMaximumHeight(60);
    layout->addWidget(m_translation);
    resize(640, 500);

    // Both calls need the finished widgets: TranslateWindow reaches only children that exist by
    // now, and FillList writes into the list and both text boxes.
    TranslateWindow(this);
    FillList();
}

uint32_t CTranslateDlg::RowColor(size_t row) const
{
    const QPalette pal = palette();
    // A row past the end counts as translated, so a paint that comes while m_rows and the list
    // differ in length reads nothing out of range. With no current row the comparison with
    // m_current is false for every row.
    return TranslationRowColor(
        row < m_rows.size() ? MarkOfEntry(m_table, m_rows[row].entry) : TranslationMark::Translated,
        m_current == row, ToColorRef(pal.color(QPalette::Base)), ToColorRef(pal.color(QPalette::Highlight)));
}

void CTranslateDlg::FillList()
{
    m_current.reset();
    m_table.SetTranslationEditorOpened();
    // A failed harvest is reported but does not end the fill: the list is still built from the
    // entries the table holds.
    try {
        HarvestResourceTexts(this);
    } catch (const std::exception&) {
        m_box("Error!\nList all string!", MB_OK);
    }
    m_rows = ListTranslationRows(m_table);
    // m_rows is already new here while the list still has its old items. Without the blocker,
    // clearing a list with a selection could run OnSelectionChanged in between.
    const QSignalBlocker block(m_list);
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_rows.size()));
    for (const TranslationRow& row : m_rows)
        items.append(new QTreeWidgetItem(
            QStringList { QString::fromStdString(row.source), QString::fromStdString(row.translation) }));
    m_list->addTopLevelItems(items);
    if (!m_rows.empty()) {
        // Row 0 becomes current without being selected in the list; the delegate's fill colour is
        // what marks it.
        m_current = 0;
        ShowCurrent();
        m_translation->setFocus();
    } else {
        m_source->clear();
        m_translation->clear();
    }
    RepaintList();
}

// Stores the box's text under m_current, so it must run before m_current changes. Going from row 3
// to row 7, it writes the box into row 3, and only then does ShowCurrent load row 7. With no
// current row, or with unchanged text, it touches nothing.
void CTranslateDlg::CommitTranslation()
{
    if (!m_current || *m_current >= m_rows.size())
        return;
    TranslationRow& row = m_rows[*m_current];
    const std::string text = m_translation->toPlainText().toStdString();
    if (text == row.translation)
        return;
    row.translation = text;
    if (QTreeWidgetItem* item = m_list->topLevelItem(int(*m_current)))
        item->setText(1, QString::fromStdString(text));
    // An entry that the table does not take as a translation index keeps the new text in m_rows
    // and the list only.
    if (m_table.IsTranslationIndex(row.entry))
        m_table.SetTranslationText(row.entry, text);
}

void CTranslateDlg::ShowCurrent()
{
    if (!m_current || *m_current >= m_rows.size())
        return;
    m_source->setPlainText(QString::fromStdString(m_rows[*m_current].source));
    m_translation->setPlainText(QString::fromStdString(m_rows[*m_current].translation));
}

void CTranslateDlg::RepaintList()
{
    // Row colours are worked out at paint time from m_current and the table's marks, and the list
    // gets no notice when those change. The viewport is updated because the rows are painted
    // there, not on the outer widget.
    m_list->viewport()->update();
}

void CTranslateDlg::OnSelectionChanged()
{
    // The box still holds the text of the row being left, so it is stored before m_current moves.
    CommitTranslation();
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_current.reset();
    } else {
        m_current = size_t(m_list->indexOfTopLevelItem(selected.front()));
        ShowCurrent();
    }
    RepaintList();
}

void CTranslateDlg::SelectRow(size_t row)
{
    if (row >= m_rows.size())
        return;
    // The list's selection stays where it was, so OnSelectionChanged does not run and the commit
    // has to be made here.
    CommitTranslation();
    m_current = row;
    ShowCurrent();
    m_list->scrollToItem(m_list->topLevelItem(int(row)));
    RepaintList();
}

void CTranslateDlg::OnDelete()
{
    // The question comes first, even when no row is current; m_current is tested only after a yes.
    if (m_box("Are you sure to do this?", MB_YESNO) == IDYES && m_current && *m_current < m_rows.size()) {
        const size_t row = *m_current;
        // Taking out a selected item changes the selection, and OnSelectionChanged would then
        // commit and pick a row while m_rows still holds the deleted one.
        const QSignalBlocker block(m_list);
        delete m_list->takeTopLevelItem(int(row));
        // The entry number is read from m_rows, so the table's entry goes before the row is
        // erased.
        m_table.DeleteTranslationEntry(m_rows[row].entry);
        m_rows.erase(m_rows.begin() + std::ptrdiff_t(row));
        // The boxes show the row that is current now, so that nothing of the
        // deleted row is committed into it.
        if (m_rows.empty()) {
            m_current.reset();
            m_source->clear();
            m_translation->clear();
        } else {
            // Deleting row 2 of 5 makes the former row 3 current under the same index. Deleting
            // row 4, the last, leaves 4 rows, so the index is out of range and row 0 becomes
            // current.
            if (row >= m_rows.size())
                m_current = 0;
            ShowCurrent();
        }
        RepaintList();
    }
    m_translation->setFocus();
}

void CTranslateDlg::OnClear()
{
    if (m_box("Are you sure to do this?", MB_YESNO) == IDYES) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_rows[i].translation.clear();
            m_list->topLevelItem(int(i))->setText(1, QString());
            if (m_table.IsTranslationIndex(m_rows[i].entry))
                m_table.SetTranslationText(m_rows[i].entry, "");
        }
        // The box is emptied too; otherwise the next commit would see a difference and write the
        // old text back into the current row.
        m_translation->clear();
        RepaintList();
    }
    m_translation->setFocus();
}

void CTranslateDlg::OnSearch()
{
    // While the bar is open its text is left alone, so a search already typed is not replaced by
    // the current row's source.
    if (m_findBar->isVisible())
        return;
    m_findText->setText(m_current && *m_current < m_rows.size()
            ? QString::fromStdString(m_rows[*m_current].source)
            : QString());
    m_down->setChecked(true);
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

void CTranslateDlg::OnFindNext()
{
    const TranslationSearch search { m_findText->text().toStdString(), m_matchCase->isChecked(),
        m_down->isChecked() };
    // A search without a match leaves the current row and any uncommitted text as they are.
    if (const std::optional<size_t> row = FindTranslationRow(m_rows, m_current, search))
        SelectRow(*row);
    else
        m_box("Can't find string in list", MB_OK);
    m_translation->setFocus();
}

void CTranslateDlg::OnSave()
{
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), Tr(kFileFilter));
    if (!file.isEmpty()) {
        std::filesystem::path path = file.toStdString();
        // "menu" becomes "menu.res", while "menu.txt" and "menu.v2" already have an extension and
        // stay as typed.
        if (!path.has_extension())
            path += ".res";
        SaveTo(path);
    }
    m_translation->setFocus();
}

void CTranslateDlg::SaveTo(const std::filesystem::path& file)
{
    // Text still only in the box is stored first, so that the file includes it.
    CommitTranslation();
    if (!m_table.SaveTranslationFile(file))
        m_box("The translation file could not be written.", MB_OK);
}

void CTranslateDlg::OnOpen()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), Tr(kFileFilter));
    if (!file.isEmpty())
        OpenFile(file.toStdString());
    m_translation->setFocus();
}

void CTranslateDlg::OpenFile(const std::filesystem::path& file)
{
    // The commit has to come while the old table is still loaded, since the rows' entry numbers
    // refer to it.
    CommitTranslation();
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    m_rows.clear();
    // With no current row, nothing from the box can be committed into the table loaded next.
    m_current.reset();
    // The table in use is saved first (it may be the file of that name in
    // the data folder, which the import then keeps as a backup).
    const std::filesystem::path previous = m_table.TablePath();
    m_table.FreeTranslationTable();
    std::string error;
    const std::filesystem::path target = ImportTranslationFile(file, m_dataFolder, error);
    // An empty target means the import failed, and the load is then not tried. Either failure is
    // reported and the previous table is loaded again if it had a path; FillList runs in every
    // case.
    if (target.empty() || !m_table.LoadTranslationFile(target)) {
        m_box("The translation file could not be opened.\n" + error, MB_OK);
        if (!previous.empty())
            m_table.LoadTranslationFile(previous);
    }
    FillList();
}

// The loop drops the translations it gets: each lookup is made so that the table collects the
// text. An exception from one of the first two steps skips the rest and is caught in FillList.
void HarvestResourceTexts(QWidget* parent)
{
    HarvestCommandTexts(translationTable());
    HarvestDialogTexts(parent);
    // The editor's own texts, without building a second editor.
    for (const char* text : { "Translate", "&Delete", "&Search...", "Sa&ve...", "&Open...",
             "&Clear translate string", "String list:", "Translate string:", "Find what:", "Match &case",
             "&Up", "&Down", "&Find Next", "Close", "Are you sure to do this?", "Can't find string in list",
             "Error!\nList all string!", kFileFilter })
        translationTable().TranslateText(text);
}

void CTranslateDlg::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so this one commit covers each way of
    // closing.
    CommitTranslation();
    QDialog::done(result);
}

} // namespace kv
