/*
 * Plays timed steps one after another, each waiting its own time before it shows. Steps of 100 ms
 * shown and 50 ms hidden call show(true) after 100 ms and show(false) after 150 ms.
 */
#include "dialogs/widgets/capture/blinker.h"

namespace kv {

Blinker::Blinker(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Blinker::Step);
}

void Blinker::Start(std::span<const BlinkStep> steps, std::function<void(bool)> show)
{
    Stop();
    m_steps.assign(steps.begin(), steps.end());
    m_show = std::move(show);
    // An empty list starts no timer, so neither show nor finished follows.
    if (!m_steps.empty())
        m_timer.start(m_steps.front().waitMs);
}

void Blinker::Stop()
{
    m_timer.stop();
    m_steps.clear();
    m_next = 0;
    m_show = nullptr;
}

void Blinker::Step()
{
    if (m_next >= m_steps.size())
        return;
    const bool shown = m_steps[m_next++].shown;
    const bool last = m_next == m_steps.size();
    // show may start another blink, so this run's state is settled first.
    const std::function<void(bool)> show = m_show;
    if (last) {
        m_steps.clear();
        m_next = 0;
        m_show = nullptr;
    } else {
        // Started before show is called, so that a Stop or Start made inside show has the last
        // word over the timer.
        m_timer.start(m_steps[m_next].waitMs);
    }
    if (show)
        show(shown);
    if (last)
        emit finished();
}

} // namespace kv
