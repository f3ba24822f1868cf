// CPlayBarDlg, "Control bar": the play-bar style of a movie and the loading
// percentage. Picking a style writes it into the project at once and has the
// editing view redraw, so the bar shows under the movie while the dialog is
// open; Cancel puts the opening style (and the second play-bar field) back.
// OK with the loading screen off stores 0; a percentage outside 0 to 100
// keeps the dialog open with the range message. GUI thread only.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace kv {

class glimpser;

class CPlayBarDlg : public QDialog {
    Q_OBJECT
public:
    // What the dialog asks of the editing view of `project` (either may be
    // empty while there is no view): redraw it; scroll it back to its left
    // edge when it shows scroll bars.
    struct ViewHooks {
        std::function<void()> redraw;
        std::function<void()> scrollLeft;
    };

    CPlayBarDlg(glimpser& project, ViewHooks view, QWidget* parent = nullptr);

    int style() const { return m_style; }
    int percentage() const;

    void accept() override;
    void reject() override;

    QComboBox* styleList() const { return m_styles; }
    QCheckBox* loadingCheck() const { return m_loading; }
    QSpinBox* percentageEdit() const { return m_percentage; }

private:
    void styleChanged(int index);
    void loadingToggled();

    glimpser& m_project;
    ViewHooks m_view;
    int m_style = 0;
    int m_openingStyle = 0;
    int m_openingSecond = 0;
    QComboBox* m_styles = nullptr;
    QCheckBox* m_loading = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_percent = nullptr;
    QSpinBox* m_percentage = nullptr;
};

} // namespace kv
