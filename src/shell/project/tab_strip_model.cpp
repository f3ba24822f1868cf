/*
 * Turns tab widths and a scroll offset into rectangles and arrow states. Each change to the
 * widths, the client width or the offset ends in UpdateScrollState, which puts the offset back to
 * 0 once the tabs fit beside the arrows. The offset is 0 or negative after that call.
 */
#include "shell/project/tab_strip_model.h"

#include <cstdlib>
#include <numeric>

namespace kv {

int TabStripModel::Add(int width)
{
    m_widths.push_back(std::abs(width));
    m_active = count() - 1;
    UpdateScrollState();
    return m_active;
}

void TabStripModel::Remove(int index)
{
    if (index < 0 || index >= count())
        return;
    m_widths.erase(m_widths.begin() + index);
    // Tabs behind the removed one move down by one, and the active index follows its tab.
    if (m_active == index)
        m_active = kNone;
    else if (m_active > index)
        --m_active;
    UpdateScrollState();
}

void TabStripModel::SetWidth(int index, int width)
{
    if (index < 0 || index >= count())
        return;
    m_widths[size_t(index)] = std::abs(width);
    UpdateScrollState();
}

void TabStripModel::SetActive(int index)
{
    if (index < 0 || index >= count())
        return;
    m_active = index;
    UpdateScrollState();
}

void TabStripModel::SetClientWidth(int width)
{
    m_clientWidth = width;
    UpdateScrollState();
}

int TabStripModel::totalWidth() const
{
    return std::accumulate(m_widths.begin(), m_widths.end(), 0);
}

void TabStripModel::UpdateScrollState()
{
    const int total = totalWidth();
    if (m_clientWidth < total + kButtonsRoom) {
        m_rightDisabled = m_clientWidth >= m_offset + total + kButtonsRoom;
        m_leftDisabled = m_offset == 0;
    } else {
        m_offset = 0;
        m_leftDisabled = true;
        m_rightDisabled = true;
    }
}

void TabStripModel::ScrollLeft()
{
    m_offset = m_offset < -kScrollStep ? m_offset + kScrollStep : 0;
    UpdateScrollState();
}

void TabStripModel::ScrollRight()
{
    const int total = totalWidth();
    const int hidden = m_offset + total - m_clientWidth + kButtonsRoom;
    // The last step is shorter: with 300 pixels of tabs in a client width of 200, offset -150
    // leaves 4 hidden, so the offset becomes 200 - 300 - 54 = -154 and the right arrow goes off.
    m_offset = hidden > kScrollStep ? m_offset - kScrollStep : m_clientWidth - total - kButtonsRoom;
    UpdateScrollState();
}

QRect TabStripModel::TabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    int x = m_offset + kFirstTabX;
    for (int i = 0; i < index; ++i)
        x += m_widths[size_t(i)];
    const int top = index == m_active ? 0 : 1;
    const int right = x + m_widths[size_t(index)];
    // QRect's corner constructor includes both points: at offset 0 a first tab of width 50 covers
    // columns 13 to 61, and column 62 belongs to no tab.
    return QRect(QPoint(x + 1, top), QPoint(right - 1, top + kTabHeight - 1));
}

int TabStripModel::TabAt(const QPoint& point) const
{
    for (int i = 0; i < count(); ++i)
        if (TabRect(i).contains(point))
            return i;
    return kNone;
}

} // namespace kv
