// The program's own clipboard payload read from untrusted bytes (another
// program may put anything under its type). Reading either refuses the
// payload or gives objects that write back and read again to the same bytes,
// draw and hit-test without a bad access, and place and link like a paste.
#include "core/render/art2d.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "views/clipboard/object_clipboard.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::ClipboardObjects read = kv::DecodeObjectClipboard(std::span(data, size));
    if (!read.error.empty()) {
        if (!read.objects.empty())
            std::abort();
        return 0;
    }
    std::vector<const kv::Shap*> objects;
    for (const auto& object : read.objects)
        objects.push_back(object.get());
    const std::vector<uint8_t> first = kv::EncodeObjectClipboard(read.projectStart, objects);
    kv::ClipboardObjects again = kv::DecodeObjectClipboard(first);
    if (!again.error.empty() || again.objects.size() != read.objects.size())
        std::abort();
    std::vector<const kv::Shap*> second;
    for (const auto& object : again.objects)
        second.push_back(object.get());
    if (kv::EncodeObjectClipboard(again.projectStart, second) != first)
        std::abort();

    kv::ShapList target;
    auto picture = kv::Dib::create(32, 32, 24);
    kv::Canvas canvas(*picture);
    kv::CArt2D art;
    art.Attach(nullptr, picture->bits(), picture->width(), picture->height(), picture->stride());
    kv::CArt2D* previous = kv::CArt2D::Current();
    kv::CArt2D::SetCurrent(&art);
    for (auto& object : read.objects) {
        kv::PlacePastedObject(*object, 1000);
        kv::LinkPastedPictures(*object, target);
        object->Draw(canvas, 0, 0, 100, kv::DRAW_FULL, 1000);
        object->HitTest(10, 10, 0, 0, 100);
    }
    kv::CArt2D::SetCurrent(previous);
    for (auto& list : { &read.objects, &again.objects })
        for (auto& object : *list)
            object->ReleaseResources();
    return 0;
}
