// "Properties": the movie's background colour and play speed. A thin dialog
// over BackgroundValues (dialogs/movie_props/movie_property_values.h).
#pragma once

#include "dialogs/movie_props/movie_property_values.h"

#include <QDialog>

class QLabel;
class QSlider;

namespace kv {

class ColourSwatchButton;

class CBKColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBKColorDlg(const BackgroundValues& values, QWidget* parent = nullptr);
    // The values as the dialog holds them; the play speed is the slider's.
    BackgroundValues values() const;

private:
    void showSpeed();

    BackgroundValues m_values;
    QString m_format;
    ColourSwatchButton* m_colour = nullptr;
    QSlider* m_speed = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace kv
