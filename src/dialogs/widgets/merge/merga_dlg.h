// "Merge movie": which project to insert into the open one, at its beginning
// or its end, and where the smaller canvas sits in the larger (a 3 × 3 grid
// of alignments: column = alignment % 3 left, centre, right; row =
// alignment / 3 top, middle, bottom). OK needs a chosen project. GUI thread
// only.
#pragma once

#include <QDialog>

#include <array>
#include <string>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kv {

class CMergaDlg : public QDialog {
    Q_OBJECT
public:
    // Starts with "At the end" and alignment 0 (top left).
    explicit CMergaDlg(QWidget* parent = nullptr);

    // After OK: the project file to insert (never empty), the position (0 at
    // the beginning, 1 at the end) and the alignment 0 to 8.
    const std::string& path() const { return m_path; }
    int position() const { return m_position; }
    int alignment() const { return m_alignment; }

    // Takes the project to insert, as "&Browse..." does with the chosen file.
    void choosePath(const std::string& path);

    QRadioButton* positionButton(int position) const { return position == 0 ? m_beginning : m_end; }
    QToolButton* alignmentCell(int alignment) const { return m_cells[size_t(alignment)]; }
    QLineEdit* pathEdit() const { return m_pathEdit; }
    QPushButton* browseButton() const { return m_browse; }

    // Does nothing until a project was chosen.
    void accept() override;

private:
    void Browse();

    std::string m_path;
    int m_position = 1;
    int m_alignment = 0;
    QRadioButton* m_beginning = nullptr;
    QRadioButton* m_end = nullptr;
    std::array<QToolButton*, 9> m_cells {};
    QLineEdit* m_pathEdit = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace kv
