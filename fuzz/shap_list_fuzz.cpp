// The objects part of a project file read from untrusted bytes: the first
// byte picks the file version, the rest is the container's record. Reading
// either throws ArchiveException or gives a container that writes, reads back
// and writes again to the same bytes; its pictures and shapes draw, and the
// shapes hit-test, without a bad access.
#include "core/render/art2d.h"
#include "objects/s_image_item.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "platform/dib.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

std::vector<uint8_t> write(kv::ShapList& list)
{
    kv::Archive ar = kv::Archive::forWriting();
    list.Serialize(ar, 20);
    return ar.takeBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static constexpr int kVersions[] = { 1, 4, 5, 8, 16, 17, 19, 20 };
    const int version = kVersions[data[0] % 8];
    kv::ShapList list;
    try {
        kv::Archive ar = kv::Archive::forReading(std::span(data + 1, size - 1));
        list.Serialize(ar, version);
    } catch (const kv::ArchiveException&) {
        return 0;
    }
    const std::vector<uint8_t> first = write(list);
    kv::ShapList again;
    kv::Archive in = kv::Archive::forReading(first);
    again.Serialize(in, 20);
    if (in.remaining() != 0 || write(again) != first)
        std::abort();

    auto target = kv::Dib::create(32, 32, 24);
    kv::Canvas canvas(*target);
    for (auto& item : list.images) {
        const kv::Size s = item->GetSize();
        if (int64_t(s.cx) * s.cy > (1 << 20))
            continue; // drawing allocates a bitmap of the picture's size
        item->SetFrameByTime(250);
        item->NextFrame();
        item->Draw(canvas, -3, 2, 17, 9);
        item->Draw(canvas, 0, 0, s.cx, s.cy);
    }
    kv::CArt2D art;
    art.Attach(nullptr, target->bits(), target->width(), target->height(), target->stride());
    kv::CArt2D* previous = kv::CArt2D::Current();
    kv::CArt2D::SetCurrent(&art);
    for (auto& object : list.objects) {
        for (int zoom : { 100, 999 }) {
            object->Draw(canvas, 0, 0, zoom, kv::DRAW_FULL, 100);
            object->HitTest(10, 10, 0, 0, zoom);
        }
        object->ReleaseResources();
    }
    kv::CArt2D::SetCurrent(previous);
    return 0;
}
