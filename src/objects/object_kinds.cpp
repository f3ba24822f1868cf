// The kinds of this library, registered with the container's reader. Each
// kind built later adds its line here.
#include "objects/s_dim.h"
#include "objects/s_ellips.h"
#include "objects/s_fc.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "objects/s_sound_a.h"
#include "objects/s_text.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"

namespace kv {

namespace {

void LinkPicture(Shap& object, ShapList& container)
{
    auto& picture = static_cast<SImage&>(object);
    picture.item = container.FindImageItemByName(picture.fileName);
}

void MarkPicture(Shap& object)
{
    if (SImageItem* item = static_cast<SImage&>(object).item) {
        item->used = true;
        ++item->useCount;
    }
}

void SoundFile(const Shap& object, std::vector<std::string>& names)
{
    const auto& sound = static_cast<const SSoundA&>(object);
    if (!sound.fileName.empty())
        names.push_back(sound.fileName);
}

} // namespace

void RegisterBuiltinShapKinds()
{
    ShapKindHooks picture;
    picture.create = [] { return std::unique_ptr<Shap>(new SImage(0, 0)); };
    picture.linkImages = LinkPicture;
    picture.markImages = MarkPicture;
    RegisterShapKind(SHAP_IMAGE, picture);

    ShapKindHooks sound;
    sound.create = [] { return std::unique_ptr<Shap>(new SSoundA(0, 0)); };
    sound.namedFiles = SoundFile;
    RegisterShapKind(SHAP_SOUND, sound);

    ShapKindHooks text;
    text.create = [] { return std::unique_ptr<Shap>(new SText(0, 0)); };
    RegisterShapKind(SHAP_TEXT, text);

    ShapKindHooks note;
    note.create = [] { return std::unique_ptr<Shap>(new SDim(0, 0)); };
    RegisterShapKind(SHAP_DIM, note);
    RegisterShapKind(SHAP_RECT, { [] { return std::unique_ptr<Shap>(new SRect(0, 0)); } });
    RegisterShapKind(SHAP_FC, { [] { return std::unique_ptr<Shap>(new SFC(0, 0)); } });
    RegisterShapKind(SHAP_RECTBAR, { [] { return std::unique_ptr<Shap>(new SRectBar(0, 0)); } });
    RegisterShapKind(SHAP_LINE, { [] { return std::unique_ptr<Shap>(new SLine(0, 0)); } });
    RegisterShapKind(SHAP_ELLIPS, { [] { return std::unique_ptr<Shap>(new SEllips(0, 0)); } });
}

} // namespace kv
