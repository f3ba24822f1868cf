#include "objects/timeline_snapshot.h"

#include "core/document/glimpser.h"

#include <algorithm>

namespace kv {

TimelineSnapshot TakeTimelineSnapshot(const glimpser& document)
{
    TimelineSnapshot numbers;
    numbers.reserve(
        document.frames.size() * 3 + document.track.samples.size() + document.stop_flags.size() + 3);
    for (const auto& frame : document.frames) {
        numbers.push_back(frame->time);
        numbers.push_back(frame->count);
        numbers.push_back(frame->stored_blocks);
    }
    for (const mouse_item& sample : document.track.samples)
        numbers.push_back(sample.time);
    numbers.insert(numbers.end(), document.stop_flags.begin(), document.stop_flags.end());
    numbers.push_back(uint32_t(document.frames.size()));
    numbers.push_back(uint32_t(document.track.samples.size()));
    numbers.push_back(uint32_t(document.stop_flags.size()));
    return numbers;
}

TimelineChange DiffTimelines(const TimelineSnapshot& before, const TimelineSnapshot& after)
{
    const size_t shorter = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    TimelineChange change;
    change.at = head;
    change.before.assign(before.begin() + ptrdiff_t(head), before.end() - ptrdiff_t(tail));
    change.after.assign(after.begin() + ptrdiff_t(head), after.end() - ptrdiff_t(tail));
    return change;
}

namespace {

// Writes the snapshot's numbers into the document; false when its counts are
// not the document's frames and samples.
bool PutTimelineSnapshot(glimpser& document, const TimelineSnapshot& numbers)
{
    if (numbers.size() < 3)
        return false;
    const size_t frames = numbers[numbers.size() - 3];
    const size_t samples = numbers[numbers.size() - 2];
    const size_t flags = numbers[numbers.size() - 1];
    if (frames != document.frames.size() || samples != document.track.samples.size()
        || numbers.size() != frames * 3 + samples + flags + 3)
        return false;
    size_t at = 0;
    for (const auto& frame : document.frames) {
        frame->time = numbers[at];
        frame->count = uint8_t(numbers[at + 1]);
        frame->stored_blocks = uint8_t(numbers[at + 2]);
        at += 3;
    }
    for (mouse_item& sample : document.track.samples)
        sample.time = numbers[at++];
    document.stop_flags.assign(numbers.begin() + ptrdiff_t(at), numbers.begin() + ptrdiff_t(at + flags));
    return true;
}

} // namespace

bool ApplyTimelineChange(glimpser& document, const TimelineChange& change, bool undo)
{
    const std::vector<uint32_t>& current = undo ? change.after : change.before;
    const std::vector<uint32_t>& target = undo ? change.before : change.after;
    TimelineSnapshot numbers = TakeTimelineSnapshot(document);
    if (change.at + current.size() > numbers.size()
        || !std::equal(current.begin(), current.end(), numbers.begin() + ptrdiff_t(change.at)))
        return false;
    const auto from = numbers.begin() + ptrdiff_t(change.at);
    numbers.insert(numbers.erase(from, from + ptrdiff_t(current.size())), target.begin(), target.end());
    return PutTimelineSnapshot(document, numbers);
}

} // namespace kv
