// The geometry and scroll state of the window tab strip, without widgets:
// the tabs' widths in the order they were added, the active tab, the
// horizontal offset of the first tab and whether each arrow button can
// scroll. The strip widget keeps one and paints what it says.
//
// Pixels throughout. 54 pixels at the right belong to the two arrow buttons
// and the margins; tabs start 12 pixels after the offset. GUI thread only.
#pragma once

#include <QRect>

#include <vector>

namespace kv {

class TabStripModel {
public:
    static constexpr int kTabHeight = 18;
    static constexpr int kTextPadding = 16; // a tab is its title's width + 16
    static constexpr int kButtonsRoom = 54;
    static constexpr int kFirstTabX = 12;
    static constexpr int kScrollStep = 30;
    static constexpr int kNone = -1;

    // Appends a tab of that width and makes it active; returns its index.
    int Add(int width);
    // Removes the tab at index; the active tab stays active (none when it
    // was the one removed). An index out of range is ignored.
    void Remove(int index);
    // An index out of range is ignored.
    void SetActive(int index);
    // A tab whose title changed takes its new width; an index out of range
    // is ignored.
    void SetWidth(int index, int width);
    // The width of the strip's client area.
    void SetClientWidth(int width);

    // Reveal earlier (left) or later (right) tabs by one step.
    void ScrollLeft();
    void ScrollRight();

    int count() const { return int(m_widths.size()); }
    int active() const { return m_active; }
    int offset() const { return m_offset; }
    int totalWidth() const;
    bool leftDisabled() const { return m_leftDisabled; }
    bool rightDisabled() const { return m_rightDisabled; }

    // Where tab index is drawn: (x + 1, top, x + width, top + 18) with top 0
    // for the active tab and 1 for the others; also the rectangle that
    // takes its clicks.
    QRect TabRect(int index) const;
    // The tab whose rectangle holds the point; kNone for none.
    int TabAt(const QPoint& point) const;

private:
    void UpdateScrollState();

    std::vector<int> m_widths;
    int m_active = kNone;
    int m_offset = 0;
    int m_clientWidth = 0;
    bool m_leftDisabled = true;
    bool m_rightDisabled = true;
};

} // namespace kv
