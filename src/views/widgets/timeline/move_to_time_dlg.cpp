/*
 * Edits a start and a duration held in two spin boxes. The radios and label lists are one-time
 * commands that write a value into a box; they do not follow later changes. start() and duration()
 * read the boxes through the grid functions, both for the caller and for choices that depend on
 * the other value. The selected objects are not touched here.
 */
#include "views/widgets/timeline/move_to_time_dlg.h"

#include "core/document/glimpser.h"
#include "platform/app_services.h"
#include "views/timeline/move_to_time.h"
#include "views/timeline/timeline_markers.h"
#include "views/widgets/timeline/ok_cancel_buttons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

CMoveToTimeDlg::CMoveToTimeDlg(const glimpser* document, int32_t start, int32_t duration, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
    , m_openStart(start)
    , m_openDuration(duration)
    , m_start(new QSpinBox(this))
    , m_duration(new QSpinBox(this))
    , m_startLabels(new QComboBox(this))
    , m_durationLabels(new QComboBox(this))
{
    setWindowTitle(TranslatedQ("Moving to a frame"));
    for (QSpinBox* spin : { m_start, m_duration }) {
        // The range has to come before the values: a spin box clamps to its range, 0 to 99 by
        // default, so a start of 2500 would become 99.
        spin->setRange(0, 9999999);
        spin->setSingleStep(100);
    }
    // What is typed shows on the project's 100 ms grid as soon as it is left.
    connect(m_start, &QSpinBox::editingFinished, this, [this] { m_start->setValue(this->start()); });
    // Reads the box through the grid and writes the result back. The this-> is needed because the
    // constructor's parameter hides the method of the same name.
    connect(m_duration, &QSpinBox::editingFinished, this, [this] { m_duration->setValue(this->duration()); });
    m_start->setValue(start);
    m_duration->setValue(duration);
    if (document) {
        // Both lists offer the same labels, each with its value as item data, which the label
        // slots read back by index.
        for (const LabelChoice& choice : LabelChoices(document, 1)) {
            m_startLabels->addItem(QString::fromStdString(choice.text), choice.value);
            m_durationLabels->addItem(QString::fromStdString(choice.text), choice.value);
        }
    }
    // A combo box selects the first item added to it; index -1 undoes that, so the placeholder
    // shows and no label seems chosen.
    m_startLabels->setCurrentIndex(-1);
    m_durationLabels->setCurrentIndex(-1);
    m_startLabels->setPlaceholderText(TranslatedQ("Goto a label"));
    m_durationLabels->setPlaceholderText(TranslatedQ("Goto a label"));

    auto* startBox = new QGroupBox(TranslatedQ("Start"), this);
    auto* startGrid = new QGridLayout(startBox);
    startGrid->addWidget(m_start, 0, 0);
    startGrid->addWidget(new QLabel(TranslatedQ("(1000 = 1s)"), this), 0, 1);
    auto* head = new QRadioButton(TranslatedQ("To the head"), this);
    auto* end = new QRadioButton(TranslatedQ("To the end"), this);
    auto* resumeStart = new QRadioButton(TranslatedQ("Resume"), this);
    // Matches the boxes, which open with the values passed in.
    resumeStart->setChecked(true);
    // Each box has its own exclusive group, so a choice for the start leaves the one for the
    // duration alone.
    auto* startGroup = new QButtonGroup(this);
    for (QRadioButton* r : { head, end, resumeStart })
        startGroup->addButton(r);
    startGrid->addWidget(head, 1, 0);
    startGrid->addWidget(end, 1, 1);
    startGrid->addWidget(resumeStart, 2, 0);
    startGrid->addWidget(m_startLabels, 2, 1);

    auto* durationBox = new QGroupBox(TranslatedQ("Duration"), this);
    auto* durationGrid = new QGridLayout(durationBox);
    durationGrid->addWidget(m_duration, 0, 0);
    auto* overAll = new QRadioButton(TranslatedQ("Over all frames"), this);
    auto* resumeDuration = new QRadioButton(TranslatedQ("Resume"), this);
    resumeDuration->setChecked(true);
    auto* durationGroup = new QButtonGroup(this);
    durationGroup->addButton(overAll);
    durationGroup->addButton(resumeDuration);
    durationGrid->addWidget(overAll, 1, 0);
    durationGrid->addWidget(resumeDuration, 2, 0);
    durationGrid->addWidget(m_durationLabels, 2, 1);

    // clicked also fires on a radio that is already checked, so clicking "To the end" again after
    // changing the duration works out the start anew.
    connect(head, &QRadioButton::clicked, this, &CMoveToTimeDlg::ToTheHead);
    connect(end, &QRadioButton::clicked, this, &CMoveToTimeDlg::ToTheEnd);
    connect(resumeStart, &QRadioButton::clicked, this, &CMoveToTimeDlg::ResumeStart);
    // activated reports the user's choices, picking the same label again included, but not index
    // changes made by code.
    connect(m_startLabels, &QComboBox::activated, this, &CMoveToTimeDlg::StartAtLabel);
    connect(overAll, &QRadioButton::clicked, this, &CMoveToTimeDlg::OverAllFrames);
    connect(resumeDuration, &QRadioButton::clicked, this, &CMoveToTimeDlg::ResumeDuration);
    connect(m_durationLabels, &QComboBox::activated, this, &CMoveToTimeDlg::DurationToLabelAt);

    QDialogButtonBox* buttons = MakeOkCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(startBox);
    layout->addWidget(durationBox);
    layout->addWidget(buttons);
}

int32_t CMoveToTimeDlg::start() const
{
    return StartOnTimeGrid(m_start->value());
}

int32_t CMoveToTimeDlg::duration() const
{
    return DurationOnTimeGrid(m_duration->value());
}

int32_t CMoveToTimeDlg::movieLength() const
{
    // The subtraction is done in 64 bits and then narrowed: a movie from 5000 to 65000 gives
    // 60000. Without a document the length is 0.
    return m_document ? int32_t(int64_t(m_document->end_time) - m_document->start_time) : 0;
}

void CMoveToTimeDlg::ToTheHead()
{
    m_start->setValue(0);
}

void CMoveToTimeDlg::ToTheEnd()
{
    // Uses the duration as it stands at the click; changing it afterwards does not move the start.
    // Without a document the start stays as it is.
    if (m_document)
        m_start->setValue(StartAtTheEnd(movieLength(), duration()));
}

void CMoveToTimeDlg::ResumeStart()
{
    // Restores the value the dialog was opened with, whatever was typed or chosen since.
    m_start->setValue(m_openStart);
}

void CMoveToTimeDlg::StartAtLabel(int index)
{
    // An index of -1 has no item data and would read as 0, sending the start to the head; the
    // check keeps the present value instead.
    if (index >= 0)
        m_start->setValue(m_startLabels->itemData(index).toInt());
}

void CMoveToTimeDlg::OverAllFrames()
{
    // The counterpart of ToTheEnd: here the start is the fixed value and the duration follows from
    // it.
    if (m_document)
        m_duration->setValue(DurationOverAllFrames(movieLength(), start()));
}

void CMoveToTimeDlg::ResumeDuration()
{
    m_duration->setValue(m_openDuration);
}

void CMoveToTimeDlg::DurationToLabelAt(int index)
{
    // The item holds the label's value, not a length, so the current start goes in as well; a
    // start changed later does not update the duration.
    if (index >= 0)
        m_duration->setValue(DurationToLabel(m_durationLabels->itemData(index).toInt(), start()));
}

} // namespace kv
