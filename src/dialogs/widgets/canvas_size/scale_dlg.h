// "Movie Size": a new pixel size for the recording, typed as pixels or as a
// percentage of the recorded size, optionally with its proportions kept, and
// whether the scaling smooths. OK with a side outside 2 to 4096 keeps the
// dialog open. The caller rescales the movie with the result.
#pragma once

#include "views/canvas/canvas_size.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kv {

class CScaleDlg : public QDialog {
    Q_OBJECT
public:
    // base: the recorded area's size when the dialog opens; every
    // percentage refers to it.
    CScaleDlg(Size base, QWidget* parent = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool smooth() const { return m_smooth; }
    void accept() override;

    enum Field { Width, Height, WidthPercent, HeightPercent };
    QLineEdit* field(Field f) const { return m_fields[size_t(f)]; }
    QCheckBox* constrain() const { return m_constrain; }

private:
    void fieldTyped(Field which);
    void showFields(const ScaleFields& f);

    Size m_base;
    int m_width = 0;
    int m_height = 0;
    bool m_smooth = true;
    bool m_updating = false;
    std::array<QLineEdit*, 4> m_fields {};
    QCheckBox* m_constrain = nullptr;
    QRadioButton* m_smoothButton = nullptr;
};

} // namespace kv
