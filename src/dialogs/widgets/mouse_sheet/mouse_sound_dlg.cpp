/*
 * Edits two like choices, one for clicks and one for keys, each made of three radio buttons, a
 * read-only name field and a Browse button. makeGroup builds and connects one such set, and
 * updateGroup enables the name and Browse only while the custom sound is checked. The widgets hold
 * the state, and choice() reads the result back from them.
 */
#include "dialogs/widgets/mouse_sheet/mouse_sound_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The field shows the sound file's name as it reads and keeps its exact
// bytes, which the dialog's choice gives back.
void setSoundName(QLineEdit& field, const std::string& name)
{
    field.setText(QString::fromStdString(ShownName(name)));
    field.setProperty("exactName", QByteArray::fromStdString(name));
}

// Reads the stored bytes rather than the visible text, which may differ from the real name and so
// might not lead back to the file.
std::string soundName(const QLineEdit& field)
{
    return field.property("exactName").toByteArray().toStdString();
}

} // namespace

CMouseSoundDlg::CMouseSoundDlg(
    const MouseSoundChoice& choice, std::filesystem::path projectFolder, QWidget* parent)
    : QDialog(parent)
    , m_projectFolder(std::move(projectFolder))
{
    setWindowTitle(TranslatedQ("Mouse sound dialog"));
    auto* layout = new QVBoxLayout(this);
    m_click = makeGroup(TranslatedQ("Mouse click sound"), "click", choice.click, choice.click_name);
    m_key = makeGroup(TranslatedQ("Keyboard press sound"), "key", choice.key, choice.key_name);
    layout->addStretch(1);
    AddOkCancelButtons(*this, *layout);
}

CMouseSoundDlg::Group CMouseSoundDlg::makeGroup(
    const QString& title, const char* prefix, int choice, const std::string& name)
{
    // The cast relies on the constructor having installed a QVBoxLayout before it calls makeGroup.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(title, this), 0, 0, 1, 3);
    Group group;
    // All six radio buttons share the dialog as parent; without a button group for each set,
    // checking a key sound would uncheck the click sound.
    group.buttons = new QButtonGroup(this);
    const QString texts[]
        = { TranslatedQ("No Sound"), TranslatedQ("Default Sound"), TranslatedQ("Custom Sound") };
    const char* names[] = { "None", "Default", "Custom" };
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(texts[i], this);
        radio->setObjectName(QString(prefix) + names[i]);
        // The id is the value that choice() returns. The custom button, i = 2, lands in grid row
        // 3, where the name and Browse are placed beside it.
        group.buttons->addButton(radio, i);
        grid->addWidget(radio, 1 + i, 0);
    }
    group.name = new QLineEdit(this);
    setSoundName(*group.name, name);
    group.name->setObjectName(QString(prefix) + "Name");
    group.name->setReadOnly(true);
    group.name->setMinimumWidth(220);
    grid->addWidget(group.name, 3, 1);
    group.browse = new QPushButton(TranslatedQ("&Browse..."), this);
    group.browse->setObjectName(QString(prefix) + "Browse");
    grid->addWidget(group.browse, 3, 2);
    layout->addLayout(grid);
    // A value out of range is moved to the nearest button, -1 to 0 and 7 to 2, so each set starts
    // with one button checked.
    if (QAbstractButton* set = group.buttons->button(std::clamp(choice, 0, 2)))
        set->setChecked(true);
    // The handlers copy group because the local one is gone after the return. It holds only
    // pointers, to widgets the dialog owns.
    connect(group.buttons, &QButtonGroup::idClicked, this, [this, group] { updateGroup(group); });
    connect(group.browse, &QPushButton::clicked, this, [this, group] {
        const QString file = QFileDialog::getOpenFileName(
            this, TranslatedQ("Open"), QString(), TranslatedQ("Wave file (*.wav);;All Files (*)"));
        // Cancelling the file dialog gives an empty string and keeps the earlier name. Otherwise
        // the field takes the name that TakeSoundIntoProject returns, not the path picked.
        if (!file.isEmpty())
            setSoundName(*group.name, TakeSoundIntoProject(file.toStdString(), m_projectFolder));
    });
    // idClicked comes only from user clicks, so the starting state is set by hand.
    updateGroup(group);
    return group;
}

void CMouseSoundDlg::updateGroup(const Group& group)
{
    const bool custom = group.buttons->checkedId() == SOUND_CUSTOM;
    group.name->setEnabled(custom);
    group.browse->setEnabled(custom);
}

// The names are returned whichever button is checked, since a disabled field keeps its name; a
// name alone does not mean a custom sound.
MouseSoundChoice CMouseSoundDlg::choice() const
{
    return { m_click.buttons->checkedId(), m_key.buttons->checkedId(), soundName(*m_click.name),
        soundName(*m_key.name) };
}

} // namespace kv
