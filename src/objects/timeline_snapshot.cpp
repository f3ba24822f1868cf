/*
 * Flattens a document's frame times, off switches, sample times and stop flags into one row of
 * numbers, and puts such a row back. A change is made by comparing the rows from before and after
 * an edit and cutting away their equal head and tail. To undo or redo, the document's present row
 * is taken afresh, the recorded stretch is exchanged in it, and the result is written only if its
 * counts still match the document. Testing and applying share that exchange, so they agree on what
 * fits.
 */
#include "objects/timeline_snapshot.h"

#include "core/document/glimpser.h"

#include <algorithm>
#include <optional>

namespace kv {

TimelineSnapshot TakeTimelineSnapshot(const glimpser& document)
{
    TimelineSnapshot numbers;
    numbers.reserve(
        document.frames.size() * 2 + document.track.samples.size() + document.stop_flags.size() + 3);
    for (const auto& frame : document.frames) {
        numbers.push_back(frame->time);
        numbers.push_back(frame->isOff() ? 1 : 0);
    }
    for (const mouse_item& sample : document.track.samples)
        numbers.push_back(sample.time);
    numbers.insert(numbers.end(), document.stop_flags.begin(), document.stop_flags.end());
    // The counts go last so that FitsDocument finds them from the end of the row. Two frames, one
    // sample and no flags give five numbers, then 2, 1, 0.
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
    // The tail may not reach into the head. For {5, 5} and {5, 5, 5} the head takes 2, which
    // leaves 0 for the tail, so the change is at 2 with nothing before and {5} after.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    TimelineChange change;
    change.at = head;
    change.before.assign(before.begin() + ptrdiff_t(head), before.end() - ptrdiff_t(tail));
    change.after.assign(after.begin() + ptrdiff_t(head), after.end() - ptrdiff_t(tail));
    return change;
}

namespace {

// Whether the snapshot's counts are the document's frames and samples.
bool FitsDocument(const glimpser& document, const TimelineSnapshot& numbers)
{
    // A shorter row cannot hold the counts, and the subtractions below would wrap around.
    if (numbers.size() < 3)
        return false;
    const size_t frames = numbers[numbers.size() - 3];
    const size_t samples = numbers[numbers.size() - 2];
    const size_t flags = numbers[numbers.size() - 1];
    // The flag count is not compared with the document's, since an edit may add or remove flags;
    // it only has to agree with the row's length.
    return frames == document.frames.size() && samples == document.track.samples.size()
        && numbers.size() == frames * 2 + samples + flags + 3;
}

// Writes the snapshot's numbers into the document; false when its counts are
// not the document's frames and samples.
bool PutTimelineSnapshot(glimpser& document, const TimelineSnapshot& numbers)
{
    // Tested before the first write, so that a refusal leaves the document untouched.
    if (!FitsDocument(document, numbers))
        return false;
    const size_t flags = numbers[numbers.size() - 1];
    size_t at = 0;
    for (const auto& frame : document.frames) {
        frame->time = numbers[at];
        if (numbers[at + 1] != 0)
            frame->switchOff();
        else
            frame->switchOn();
        at += 2;
    }
    for (mouse_item& sample : document.track.samples)
        sample.time = numbers[at++];
    document.stop_flags.assign(numbers.begin() + ptrdiff_t(at), numbers.begin() + ptrdiff_t(at + flags));
    return true;
}

// The numbers with the change's other side in place of `current`; none when
// the document does not hold `current` there or the result does not fit its
// frames and samples.
std::optional<TimelineSnapshot> Exchanged(const glimpser& document, const TimelineChange& change, bool undo)
{
    const std::vector<uint32_t>& current = undo ? change.after : change.before;
    const std::vector<uint32_t>& target = undo ? change.before : change.after;
    TimelineSnapshot numbers = TakeTimelineSnapshot(document);
    // The length test must come first: std::equal reads current.size() numbers from that position
    // on.
    if (change.at + current.size() > numbers.size()
        || !std::equal(current.begin(), current.end(), numbers.begin() + ptrdiff_t(change.at)))
        return std::nullopt;
    const auto from = numbers.begin() + ptrdiff_t(change.at);
    // The two sides may differ in length, so the target goes in where erase() ends, and the row is
    // tested again afterwards.
    numbers.insert(numbers.erase(from, from + ptrdiff_t(current.size())), target.begin(), target.end());
    if (!FitsDocument(document, numbers))
        return std::nullopt;
    return numbers;
}

} // namespace

bool TimelineChangeFits(const glimpser& document, const TimelineChange& change, bool undo)
{
    return Exchanged(document, change, undo).has_value();
}

bool ApplyTimelineChange(glimpser& document, const TimelineChange& change, bool undo)
{
    const std::optional<TimelineSnapshot> numbers = Exchanged(document, change, undo);
    return numbers && PutTimelineSnapshot(document, *numbers);
}

} // namespace kv
