// What a person would call a broken window layout, found from plain boxes:
// a window larger than the screen, a control lying partly outside the box
// that holds it, two controls of one box covering each other, and a control
// smaller than its text needs (a clipped label or check box). Knows nothing
// of widgets: support/widget_layout_boxes.h reads the boxes off a window.
#pragma once

#include <QRect>
#include <QSize>

#include <string>
#include <vector>

namespace kvtest {

struct LayoutBox {
    std::string name; // names the box in the faults
    int parent = -1; // index of the box holding it; -1 for the window
    QRect rect; // in the coordinates of the box holding it
    QSize needed; // what its text needs; 0 in a dimension that needs nothing
};

// Overlaps of up to this many pixels in either direction are frames that
// touch, not controls that cover each other.
constexpr int kLayoutOverlapSlack = 2;

// One readable line per fault; empty when the layout is sound. Boxes come
// parents first.
std::vector<std::string> LayoutFaults(
    QSize window, const std::vector<LayoutBox>& boxes, QSize screen = QSize(1920, 1080));

} // namespace kvtest
