// The cursor track and frame records of project files: the first byte picks
// the file version, the rest is one track record followed by frame records.
#include "core/document/archive_version.h"
#include "core/document/mouse_track.h"
#include "core/document/rect_item.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    kv::ScopedArchiveVersion version(data[0] % 24);
    kv::Archive in = kv::Archive::forReading(std::span<const uint8_t>(data + 1, size - 1));
    try {
        kv::mouse_track track;
        track.serialize(in);
        // Whatever was read must be whole: write it again and use the table.
        kv::Archive out = kv::Archive::forWriting();
        track.serialize(out);
        for (const kv::mouse_item& s : track.samples)
            (void)track.cursors.at(s.cursor).same_shape(&track.cursors[0]);
        while (in.remaining() > 0) {
            kv::rect_item frame;
            if (!frame.serialize(in))
                break;
            auto copy = frame.Clone();
            copy->serialize(out);
            (void)frame.check_bug();
        }
    } catch (const kv::ArchiveException&) {
    }
    return 0;
}
