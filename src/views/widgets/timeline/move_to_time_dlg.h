// CMoveToTimeDlg ("Moving to a frame"): the start (ms from the movie's start)
// and duration (ms) of the selected objects, typed or taken from the movie's
// head, end and frame labels. The caller fills start and duration, runs the
// dialog and applies them on OK. GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QSpinBox;

namespace kv {

class glimpser;

class CMoveToTimeDlg : public QDialog {
    Q_OBJECT
public:
    // The document (not owned; may be null) gives the movie's length and labels.
    CMoveToTimeDlg(const glimpser* document, int32_t start, int32_t duration, QWidget* parent = nullptr);

    // On the project file's 100 ms grid, as the file keeps them
    // (StartOnTimeGrid, DurationOnTimeGrid).
    int32_t start() const;
    int32_t duration() const;

    // The choices, as the radios and lists offer them.
    void ToTheHead();
    void ToTheEnd();
    void ResumeStart();
    void StartAtLabel(int index);
    void OverAllFrames();
    void ResumeDuration();
    void DurationToLabelAt(int index);

private:
    int32_t movieLength() const;

    const glimpser* m_document;
    int32_t m_openStart;
    int32_t m_openDuration;
    QSpinBox* m_start;
    QSpinBox* m_duration;
    QComboBox* m_startLabels;
    QComboBox* m_durationLabels;
};

} // namespace kv
