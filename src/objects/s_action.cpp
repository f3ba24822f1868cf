/*
 * Copies, stores and measures timeline actions. Cloning goes down from the action to its events,
 * so a copy shares no event with its source. The same Serialize both writes and reads a record,
 * and the version steers only the reading side. The two size functions work on the events alone:
 * MeasureActionBlock walks the list from an IF or ELSE and adds up what ActionByteSize gives for
 * each event in that branch.
 */
#include "objects/s_action.h"

#include "objects/object_versions.h"
#include "platform/archive.h"

namespace kv {

std::unique_ptr<SEvent> SEvent::Clone() const
{
    auto copy = std::make_unique<SEvent>();
    copy->kind = kind;
    copy->value = value;
    copy->text1 = text1;
    copy->text2 = text2;
    copy->text3 = text3;
    return copy;
}

std::unique_ptr<SAction> SAction::Clone() const
{
    auto copy = std::make_unique<SAction>();
    copy->kind = kind;
    copy->time = time;
    copy->label = label;
    copy->keyCode = keyCode;
    copy->mouseTrigger = mouseTrigger;
    for (const auto& event : events)
        copy->events.push_back(event->Clone());
    return copy;
}

bool SAction::Serialize(Archive& ar, int version)
{
    if (ar.isStoring()) {
        ar.writeByte(kind);
        ar.writeUInt32(uint32_t(time) / 100u * 100u);
        ar.writeString(label);
        ar.writeInt32(int32_t(events.size()));
        for (const auto& event : events) {
            ar.writeByte(event->kind);
            ar.writeInt32(event->value);
            ar.writeString(event->text1);
            ar.writeString(event->text2);
            ar.writeString(event->text3);
        }
        return true;
    }
    kind = ar.readByte();
    time = int32_t(ar.readUInt32() / 100u * 100u);
    // Older records hold no label, so the field keeps the value it had before the call.
    if (version > kMarkerLabelAfterV)
        label = ar.readString();
    // The smallest event takes 7 bytes: the kind, a four-byte value and a length byte for each of
    // the two texts read in every version. A count of 10 thus needs 70 bytes left, and the 64-bit
    // product cannot overflow.
    const int32_t count = ar.readInt32();
    // Every event takes at least 5 bytes plus its strings' length bytes.
    if (count < 0 || uint64_t(count) * 7u > ar.remaining())
        throw ArchiveException(ArchiveException::Cause::BadData, "SAction::Serialize: bad event count");
    events.clear();
    for (int32_t i = 0; i < count; ++i) {
        auto event = std::make_unique<SEvent>();
        event->kind = ar.readByte();
        event->value = ar.readInt32();
        event->text1 = ar.readString();
        event->text2 = ar.readString();
        if (version > kEventText3AfterV)
            event->text3 = ar.readString();
        events.push_back(std::move(event));
    }
    return true;
}

int32_t ActionByteSize(const SEvent& event)
{
    const auto lengths = int32_t(event.text1.size() + event.text2.size());
    switch (event.kind) {
    case EVENT_PLAY:
    case EVENT_STOP:
        return 1;
    case EVENT_GETURL:
        return int32_t(event.text1.size() + event.text3.size()) + 5;
    case EVENT_GOTOFRAME:
    case EVENT_ELSE:
        return 5;
    case EVENT_IF:
        return lengths + 22;
    case EVENT_SET:
        return lengths + 11;
    default:
        return 0;
    }
}

int32_t MeasureActionBlock(const std::vector<std::unique_ptr<SEvent>>& events, size_t position)
{
    if (position >= events.size())
        return 0;
    const uint8_t own = events[position]->kind;
    if (own != EVENT_IF && own != EVENT_ELSE)
        return 0;
    const uint8_t stop = own == EVENT_IF ? EVENT_ELSE : EVENT_ENDIF;
    int depth = 0;
    int32_t total = 0;
    for (size_t i = position + 1; i < events.size(); ++i) {
        const SEvent& x = *events[i];
        // In IF, PLAY, IF, ELSE, END IF, ELSE measured from the first IF, depth is 1 at the inner
        // ELSE, so the walk goes on to the outer one. If no end is found, the block runs to the
        // end of the list.
        if (depth == 0 && (x.kind == stop || x.kind == EVENT_ENDIF))
            break; // its ELSE, or the END IF of an IF whose ELSE was deleted
        if (x.kind == EVENT_IF)
            ++depth;
        else if (x.kind == EVENT_ENDIF)
            --depth;
        total += ActionByteSize(x);
    }
    return total;
}

} // namespace kv
