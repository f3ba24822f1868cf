#include "objects/s_image.h"

#include "objects/object_dialogs.h"
#include "objects/s_image_item.h"
#include "platform/archive.h"

namespace kv {

SImage::SImage(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_IMAGE;
}

bool SImage::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(fileName);
    return true;
}

void SImage::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    if (!item || !item->HasPicture())
        return;
    if (uint32_t(timeMs) < uint32_t(startTime) || uint32_t(timeMs) > uint32_t(endTime))
        return;
    item->SetFrameByTime(uint32_t(timeMs) - uint32_t(startTime));
    const int32_t X1 = ToView(originX, x1, zoom), Y1 = ToView(originY, y1, zoom);
    const int32_t X2 = ToView(originX, x2, zoom), Y2 = ToView(originY, y2, zoom);
    item->Draw(canvas, X1, Y1, X2 - X1, Y2 - Y1);
}

void SImage::ReleaseResources()
{
    if (item)
        --item->useCount;
    item = nullptr;
}

bool SImage::Edit(ObjectDialogs& dialogs)
{
    ImageDialogValues values;
    values.fileName = fileName;
    values.item = item;
    if (!dialogs.RunImageDialog(values))
        return false;
    fileName = values.fileName;
    item = values.item;
    return true;
}

std::unique_ptr<Shap> SImage::Clone() const
{
    auto copy = std::make_unique<SImage>(0, 0);
    CopyBaseTo(*copy);
    copy->fileName = fileName;
    return copy;
}

} // namespace kv
