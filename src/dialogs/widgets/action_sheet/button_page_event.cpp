/*
 * Keeps three things in step: the actions held by the model, the list that draws them and one set
 * of editing controls shared by the kinds of action. A change goes to the model first; Refresh
 * then rebuilds the list, and ShowSelected refills the controls when another action may be
 * selected. Typed text waits in the edit until Commit passes it on, after Update, a target or
 * frame choice, or loss of focus. The flags m_filling and m_settingEdit mute signals caused by the
 * page's own filling, which would otherwise feed back into the model or the prompt.
 */
#include "dialogs/widgets/action_sheet/button_page_event.h"

#include "platform/app_services.h"

#include <QButtonGroup>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {

CButtonPageEvent::CButtonPageEvent(
    SAction& target, const glimpser* document, bool buttonMode, QWidget* parent)
    : QWidget(parent)
    , m_model(target)
    , m_buttonMode(buttonMode)
    , m_list(new QListWidget(this))
    , m_prompt(new QLabel(this))
    , m_variableLabel(new QLabel(TranslatedQ("Variable name:"), this))
    , m_variables(new QComboBox(this))
    , m_edit(new QPlainTextEdit(this))
    , m_frames(new QComboBox(this))
    , m_update(new QPushButton(TranslatedQ("&Update"), this))
    , m_targets(new QButtonGroup(this))
    , m_hotkey(new QComboBox(this))
    , m_trigger(new QButtonGroup(this))
    , m_addMenu(new QMenu(this))
    , m_frameChoices(LabelChoices(document, 100))
{
    setObjectName(QStringLiteral("eventPage"));
    m_list->setObjectName(QStringLiteral("actionList"));
    m_edit->setObjectName(QStringLiteral("actionEdit"));
    // Several lines, Enter starting a new one; long lines scroll sideways.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of entering a tab character, and that loss of focus
    // commits the text through eventFilter.
    m_edit->setTabChangesFocus(true);
    // Room for three text lines plus the frame at top and bottom and 8 spare pixels; a fourth line
    // scrolls.
    m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * 3 + 2 * m_edit->frameWidth() + 8);
    m_edit->installEventFilter(this);
    m_frames->setObjectName(QStringLiteral("frameList"));
    m_variables->setObjectName(QStringLiteral("variableList"));
    m_prompt->setObjectName(QStringLiteral("prompt"));

    // Hotkey and trigger (button mode).
    auto* top = new QHBoxLayout;
    auto* hotkeyLabel = new QLabel(TranslatedQ("HotKey"), this);
    top->addWidget(hotkeyLabel);
    top->addWidget(m_hotkey);
    top->addStretch(1);
    const char* triggers[] = { "Over", "Up", "Down" };
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(TranslatedQ(triggers[i]), this);
        // The button id is the value stored in mouseTrigger: 0 for Over, 1 for Up, 2 for Down.
        // Reordering the texts would change what saved triggers mean.
        m_trigger->addButton(radio, i);
        top->addWidget(radio);
        radio->setVisible(buttonMode);
    }
    hotkeyLabel->setVisible(buttonMode);
    m_hotkey->setVisible(buttonMode);
    for (const HotkeyChoice& key : HotkeyChoices())
        m_hotkey->addItem(QString::fromStdString(key.text), key.code);
    m_hotkey->setCurrentIndex(HotkeyPosition(target.keyCode));
    // button() returns null for an id that is not in the group, so an unknown trigger leaves the
    // three radios unchecked.
    if (auto* radio = m_trigger->button(target.mouseTrigger))
        radio->setChecked(true);

    // The list and its buttons.
    auto* addButton = new QPushButton(TranslatedQ("&Add Event"), this);
    addButton->setObjectName(QStringLiteral("addEvent"));
    auto* deleteButton = new QPushButton(TranslatedQ("&Delete Event"), this);
    auto* upButton = new QPushButton(TranslatedQ("&Up"), this);
    auto* downButton = new QPushButton(TranslatedQ("&Down"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : { addButton, deleteButton, upButton, downButton })
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(buttons);

    struct Item {
        const char* text;
        uint8_t kind;
    };
    for (const Item& item : { Item { "&Play", EVENT_PLAY }, Item { "&Stop", EVENT_STOP },
             Item { "&Goto url...", EVENT_GETURL }, Item { "Goto &frame...", EVENT_GOTOFRAME },
             Item { "&If else...", EVENT_IF }, Item { "Set variable...", EVENT_SET } }) {
        // Copied into the lambda by value, because the menu entry is triggered long after the loop
        // and its items are gone.
        const uint8_t kind = item.kind;
        m_addMenu->addAction(TranslatedQ(item.text), this, [this, kind] { Add(kind); });
    }
    connect(addButton, &QPushButton::clicked, this,
        [this, addButton] { m_addMenu->popup(addButton->mapToGlobal(QPoint(0, addButton->height()))); });
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        // After a deletion the controls would still show the removed action, so they are refilled
        // once the list is rebuilt.
        m_model.Delete();
        Refresh();
        ShowSelected();
    });
    connect(upButton, &QPushButton::clicked, this, [this] {
        m_model.MoveUp();
        Refresh();
        m_list->setFocus();
    });
    connect(downButton, &QPushButton::clicked, this, [this] {
        // A move, up or down, rebuilds the list but does not refill the editing controls. Focus
        // goes to the list so that the arrow keys work there.
        m_model.MoveDown();
        Refresh();
        m_list->setFocus();
    });

    // The editing controls.
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_variableLabel);
    editRow->addWidget(m_variables);
    editRow->addWidget(m_edit, 1);
    editRow->addWidget(m_frames);
    editRow->addWidget(m_update);
    for (const LabelChoice& choice : m_frameChoices)
        m_frames->addItem(QString::fromStdString(choice.text), choice.value);
    // No label is chosen at first; the list is a way to fill in a frame number, not a display of
    // the current one.
    m_frames->setCurrentIndex(-1);
    const char* targets[] = { "This specifies the current frame in the current window.",
        "This opens a new window.", "This specifies the parent frame of the current frame.",
        "This specifies the top-level frame in the current window." };
    auto* targetBox = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(TranslatedQ(targets[i]), this);
        radio->setObjectName(QStringLiteral("target%1").arg(i));
        // The ids 0 to 3 are also the indexes into kUrlTargets that ShowSelected compares with, so
        // the texts must keep that order.
        m_targets->addButton(radio, i);
        targetBox->addWidget(radio);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(TranslatedQ("Action list"), this));
    layout->addLayout(listRow, 1);
    layout->addWidget(m_prompt);
    layout->addLayout(editRow);
    layout->addLayout(targetBox);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing and refilling the list changes the current row too. Without this check Refresh
        // would select -1 in the model and lose the selection.
        if (m_filling)
            return;
        m_model.Select(row);
        ShowSelected();
    });
    // The prompt follows what the user types, not what the page puts in.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingEdit)
            UpdatePrompt();
    });
    connect(m_update, &QPushButton::clicked, this, [this] { Commit(); });
    // idClicked reports clicks by the user only, so the setChecked call in ShowSelected does not
    // commit anything.
    connect(m_targets, &QButtonGroup::idClicked, this, [this] { Commit(); });
    connect(m_frames, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        // The frame number has to be in the edit before Commit runs, since Commit takes the value
        // from there.
        SetEditText(QString::number(m_frames->itemData(index).toInt()));
        Commit();
    });
    connect(m_variables, &QComboBox::activated, this, [this] {
        SEvent* event = m_model.SelectedEvent();
        if (!event || m_variables->currentIndex() < 0)
            return;
        // The variable is written straight into the action. It must come before UpdatePrompt,
        // which builds the IF prompt from text2 and not from the combo box.
        event->text2 = CurrentVariable();
        UpdatePrompt();
        Refresh();
    });

    // The variables must be in place before ShowSelected, which looks up the variable of the
    // selected action among them.
    SetVariables(TextFieldVariables(document));
    Refresh();
    // The first action starts out selected; -1 stands for no selection when there are no actions.
    m_model.Select(target.events.empty() ? -1 : 0);
    Refresh();
    ShowSelected();
}

// setPlainText emits textChanged before it returns, so raising the flag around the call is enough
// to keep UpdatePrompt from replacing the prompt.
void CButtonPageEvent::SetEditText(const QString& text)
{
    m_settingEdit = true;
    m_edit->setPlainText(text);
    m_settingEdit = false;
}

bool CButtonPageEvent::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the edit commits what was typed.
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        Commit();
    // The event is passed on unconsumed, so the edit still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

// Takes the names by value and sorts that copy by character code, so capitals come before small
// letters. Equal names are kept as separate entries.
void CButtonPageEvent::SetVariables(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    m_variables->clear();
    for (const std::string& name : names)
        m_variables->addItem(QString::fromStdString(name));
    m_variables->setCurrentIndex(names.empty() ? -1 : 0);
}

std::string CButtonPageEvent::CurrentVariable() const
{
    return m_variables->currentIndex() >= 0 ? m_variables->currentText().toStdString() : std::string();
}

// Rebuilds the rows from the model, which stays the one source of both texts and selection. Rows
// and model indexes must match, because a clicked row number goes directly to Select.
void CButtonPageEvent::Refresh()
{
    m_filling = true;
    const auto texts = m_model.Texts();
    m_list->clear();
    for (const std::string& text : texts)
        m_list->addItem(QString::fromStdString(text));
    m_list->setCurrentRow(m_model.selected());
    m_filling = false;
}

// A null edit and an empty string differ: null disables the edit and Update, while an empty string
// leaves both ready for typing.
void CButtonPageEvent::ShowControls(const QString& prompt, const QString* edit, Controls extra)
{
    m_prompt->setText(prompt);
    SetEditText(edit ? *edit : QString());
    m_edit->setEnabled(edit != nullptr);
    m_update->setEnabled(edit != nullptr);
    m_variables->setVisible(extra == Controls::Variables);
    m_variableLabel->setVisible(extra == Controls::Variables);
    m_frames->setVisible(extra == Controls::Frames);
    for (QAbstractButton* b : m_targets->buttons())
        b->setVisible(extra == Controls::Targets);
}

// Loads the selected action into the controls and only reads the action. What the shared edit
// holds depends on the kind: the URL, the frame number, or the text of IF and Set.
void CButtonPageEvent::ShowSelected()
{
    SEvent* event = m_model.SelectedEvent();
    if (!event) {
        ShowControls({}, nullptr, Controls::None);
        return;
    }
    const QString name = QString::fromStdString(EventName(event->kind));
    switch (event->kind) {
    case EVENT_PLAY:
    case EVENT_STOP:
        ShowControls(name, nullptr, Controls::None);
        break;
    case EVENT_GETURL: {
        const QString url = QString::fromStdString(event->text1);
        ShowControls(name, &url, Controls::Targets);
        for (int i = 0; i < 4; ++i)
            if (event->text3 == kUrlTargets[i])
                m_targets->button(i)->setChecked(true);
        break;
    }
    case EVENT_GOTOFRAME: {
        const QString frame = QString::number(event->value);
        ShowControls(name, &frame, Controls::Frames);
        break;
    }
    case EVENT_IF:
    case EVENT_SET: {
        const QString text = QString::fromStdString(event->text1);
        ShowControls(event->kind == EVENT_IF
                ? QString::fromStdString(AssignmentForm(EventName(event->kind), event->text2, event->text1))
                : name,
            &text, Controls::Variables);
        // The lookup yields the row for text2, or -1. With the variables name and score, a text2
        // of score gives row 1; an empty or unknown name shows row 0, and text2 itself is not
        // changed here.
        const int found = m_variables->findText(QString::fromStdString(event->text2), Qt::MatchStartsWith);
        if (m_variables->count() > 0)
            m_variables->setCurrentIndex(event->text2.empty() || found < 0 ? 0 : found);
        break;
    }
    default:
        // ELSE, END IF: the controls stay as they are.
        break;
    }
}

// Previews the text as it is being typed; the action keeps its old value until Commit.
void CButtonPageEvent::UpdatePrompt()
{
    SEvent* event = m_model.SelectedEvent();
    if (!event)
        return;
    const std::string name = EventName(event->kind);
    const std::string text = m_edit->toPlainText().toStdString();
    switch (event->kind) {
    case EVENT_GETURL:
    case EVENT_GOTOFRAME:
        m_prompt->setText(QString::fromStdString(QuotedForm(name, text)));
        break;
    case EVENT_IF:
        m_prompt->setText(QString::fromStdString(AssignmentForm(name, event->text2, text)));
        break;
    default:
        m_prompt->clear();
        break;
    }
}

int CButtonPageEvent::CheckedTarget() const
{
    // checkedId is -1 while no radio is checked, which is treated as target 0.
    return std::max(0, m_targets->checkedId());
}

// Passes the edit, the target and the variable to the model whatever the kind is. The event
// pointer is read again after Update, so the action must stay at its address during that call.
void CButtonPageEvent::Commit()
{
    SEvent* event = m_model.SelectedEvent();
    if (!event)
        return;
    // Without text fields the variable list is empty and the variable stays.
    const std::string variable = m_variables->count() > 0 ? CurrentVariable() : event->text2;
    if (m_model.Update(m_edit->toPlainText().toStdString(), CheckedTarget(), variable)) {
        // Shows the number the model now holds in place of the raw text that was typed.
        if (event->kind == EVENT_GOTOFRAME)
            SetEditText(QString::number(event->value));
        Refresh();
    }
}

// Refresh and ShowSelected run before the focus moves, so the edit already belongs to the model's
// current selection when typing starts. Play and Stop take no text and leave the focus alone.
void CButtonPageEvent::Add(uint8_t kind)
{
    m_model.Add(kind, m_variables->count() > 0 ? CurrentVariable() : std::string());
    Refresh();
    ShowSelected();
    if (kind != EVENT_PLAY && kind != EVENT_STOP) {
        if (kind == EVENT_IF || kind == EVENT_SET)
            SetEditText({});
        m_edit->setFocus();
    }
}

void CButtonPageEvent::OnWizardFinish()
{
    if (!m_buttonMode)
        return;
    const int hotkey = m_hotkey->currentIndex();
    // Without a current entry the key code becomes 0; otherwise it is the code stored with the
    // entry, not its row.
    m_model.target().keyCode = uint16_t(hotkey >= 0 ? m_hotkey->itemData(hotkey).toInt() : 0);
    // With no radio checked the trigger in the target keeps its earlier value.
    if (m_trigger->checkedId() >= 0)
        m_model.target().mouseTrigger = uint16_t(m_trigger->checkedId());
}

} // namespace kv
