// "Compress movie" options: dropping short-lived frames (the shortest time a
// frame must stay, 0.5 to 2 s) and frames unrelated to clicks and keys. It
// keeps no value, and no command opens it (Compress Movie runs without
// options). GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;

namespace kv {

class CCompressFrameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCompressFrameDlg(QWidget* parent = nullptr);

    // The label's text for a slider position in milliseconds.
    QString TimeLabel(int ms) const;

private:
    void UpdateLabel();

    QString m_format;
    QCheckBox* m_serial = nullptr;
    QCheckBox* m_unrelated = nullptr;
    QSlider* m_time = nullptr;
    QSlider* m_unrelatedTime = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace kv
