// The "Capture Setting" page: which desktop effects a recording switches off
// and the display's hardware-acceleration level. A click on an effect's box
// writes its value at once; Cancel writes back the values the page opened
// with; OK writes the acceleration level, and only when the level is known
// (the slider is enabled; otherwise the page says that no level is changed
// and shows no slider). A line names what the desktop's switch turns off; a
// box the desktop has no switch for is disabled, and its tip says why. GUI
// thread only.
#pragma once

#include "platform/desktop_effects.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QSlider;

namespace kv {

class CCaptureSetDlg : public QWidget {
    Q_OBJECT
public:
    // driverLevel: the display driver's current level, -1 when unknown.
    // desktop: whose effects the boxes switch; null: this system's.
    CCaptureSetDlg(int driverLevel, QWidget* parent = nullptr, DesktopEffects* desktop = nullptr);

    void OnOK();
    void OnCancel();

    QCheckBox* effectBox(int index) const { return m_boxes[size_t(index)]; }
    QSlider* slider() const { return m_slider; }
    QLabel* levelText() const { return m_levelText; }
    QLabel* switchedEffects() const { return m_switched; }

private:
    void ClickEffect(int index);
    void Describe(int level);

    std::array<QCheckBox*, 8> m_boxes {};
    std::array<int, 8> m_opened {};
    std::array<bool, 8> m_available {};
    QSlider* m_slider = nullptr;
    QLabel* m_levelText = nullptr;
    QLabel* m_switched = nullptr;
};

} // namespace kv
