// Blinker: plays a list of BlinkSteps on a single-shot timer, so that the
// GUI thread goes on while an outline blinks. Each step calls `show` with
// the outline's new state; `finished` follows the last step. Starting again
// (or Stop) drops the steps left of the previous run without calling show
// for them. GUI thread only.
#pragma once

#include "dialogs/capture/blink_steps.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace kv {

class Blinker : public QObject {
    Q_OBJECT
public:
    explicit Blinker(QObject* parent = nullptr);

    void Start(std::span<const BlinkStep> steps, std::function<void(bool)> show);
    void Stop();
    bool isActive() const { return m_timer.isActive(); }

signals:
    void finished();

private:
    void Step();

    QTimer m_timer;
    std::vector<BlinkStep> m_steps;
    size_t m_next = 0;
    std::function<void(bool)> m_show;
};

} // namespace kv
