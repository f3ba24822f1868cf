/*
 * Checks the window against the screen, then takes the boxes in order: each against its holder,
 * against its text's needs and against earlier boxes with the same parent. Findings are collected
 * as text, and one fault does not stop the search for others.
 */
#include "support/layout_faults.h"

#include <sstream>

namespace kvtest {
namespace {

std::string describe(const QRect& r)
{
    std::ostringstream out;
    out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
    return out.str();
}

} // namespace

std::vector<std::string> LayoutFaults(QSize window, const std::vector<LayoutBox>& boxes, QSize screen)
{
    std::vector<std::string> faults;
    if (window.width() > screen.width() || window.height() > screen.height())
        faults.push_back("the window (" + std::to_string(window.width()) + "x"
            + std::to_string(window.height()) + ") is larger than the screen");
    for (size_t i = 0; i < boxes.size(); ++i) {
        const LayoutBox& box = boxes[i];
        // A parent index that does not point to an earlier box is treated as the window.
        const bool nested = box.parent >= 0 && static_cast<size_t>(box.parent) < i;
        // Starts at (0,0) because a box's rectangle is relative to its holder.
        const QRect holder(QPoint(0, 0), nested ? boxes[box.parent].rect.size() : window);
        const std::string holderName = nested ? boxes[box.parent].name : std::string("the window");
        if (!holder.contains(box.rect))
            faults.push_back(box.name + " (" + describe(box.rect) + ") lies outside " + holderName);
        // A default QSize is -1 by -1, so a box without stated needs passes both tests.
        if (box.needed.width() > box.rect.width())
            faults.push_back(box.name + " is " + std::to_string(box.rect.width()) + " wide; its text needs "
                + std::to_string(box.needed.width()));
        if (box.needed.height() > box.rect.height())
            faults.push_back(box.name + " is " + std::to_string(box.rect.height()) + " high; its text needs "
                + std::to_string(box.needed.height()));
        // Looking back only at earlier boxes reports a pair once, with the later box named first.
        for (size_t j = 0; j < i; ++j) {
            if (boxes[j].parent != box.parent)
                continue;
            const QRect both = box.rect.intersected(boxes[j].rect);
            // Both directions must exceed the slack: boxes that share a 2-pixel strip pass,
            // however long it is.
            if (both.width() > kLayoutOverlapSlack && both.height() > kLayoutOverlapSlack)
                faults.push_back(box.name + " and " + boxes[j].name + " cover each other");
        }
    }
    return faults;
}

} // namespace kvtest
