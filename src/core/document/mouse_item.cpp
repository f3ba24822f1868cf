/*
 * Carries one sample to or from the archive; both branches must keep the same field order and
 * widths.
 */
#include "core/document/mouse_item.h"

#include "core/document/archive_version.h"

namespace kv {

void mouse_item::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        ar.writeByte(kind);
        ar.writeByte(cursor);
        ar.writeUInt32(round_down_100(time));
        ar.writeInt16(x);
        ar.writeInt16(y);
        return;
    }
    kind = ar.readByte();
    cursor = ar.readByte();
    time = round_down_100(ar.readUInt32());
    x = ar.readInt16();
    y = ar.readInt16();
    // These bytes must be consumed, or the next record would start at the wrong offset.
    if (archive_version() <= kSampleTextUpToV)
        ar.readBlock(ar.readByte());
}

} // namespace kv
