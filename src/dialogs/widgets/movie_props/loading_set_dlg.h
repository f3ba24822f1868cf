// "Loading screen": the loading screen's border width, fill and border
// colours, alpha option and how much of the movie loads before it plays. A
// thin dialog over LoadingScreenValues; OK with a percentage outside 1 to 100
// shows the range message and keeps the dialog open.
#pragma once

#include "dialogs/movie_props/movie_property_values.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kv {

class ColourSwatchButton;

class CLoadingSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoadingSetDlg(const LoadingScreenValues& values, QWidget* parent = nullptr);
    LoadingScreenValues values() const;
    void accept() override;

private:
    QComboBox* m_width = nullptr;
    ColourSwatchButton* m_fill = nullptr;
    ColourSwatchButton* m_border = nullptr;
    QSpinBox* m_percentage = nullptr;
    QCheckBox* m_alpha = nullptr;
};

} // namespace kv
