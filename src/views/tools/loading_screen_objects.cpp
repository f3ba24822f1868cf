// The two objects a new loading screen starts with: the loading bar in the
// middle of the movie and a "Loading..." caption just above it.
#include "core/document/glimpser.h"
#include "objects/s_rect_bar.h"
#include "objects/s_text.h"
#include "objects/shap_list.h"
#include "objects/text_device.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include <algorithm>

namespace kv {

bool ObjectEditor::CreateLoadingScreenObjects()
{
    ShapList* list = objects();
    glimpser* doc = m_core.document();
    if (!list || !doc)
        return false;
    if (std::any_of(list->objects.begin(), list->objects.end(),
            [](const std::unique_ptr<Shap>& o) { return o->type == SHAP_RECTBAR; }))
        return false;
    ObjectEditScope step(doc, "Loading Screen");
    const int32_t t = int32_t(playTime());
    const Rect& movie = doc->canvas_rect;
    const int32_t left = movie.left + movie.width() / 2 - 80;
    const int32_t middle = movie.top + movie.height() / 2;

    auto bar = std::make_unique<SRectBar>(t, t + 1000);
    bar->scene = m_core.scene;
    bar->x1 = left;
    bar->y1 = middle - 8;
    bar->x2 = bar->x1 + 160;
    bar->y2 = bar->y1 + 16;
    insertObject(std::move(bar));

    auto text = std::make_unique<SText>(t, t + 1000);
    text->scene = m_core.scene;
    text->text = "Loading...";
    text->fillColor = 0;
    text->lineColor = 0;
    text->textColor = 255; // black, opaque
    LogFont font = text->font.value_or(LogFont {});
    font.lfWeight = 1200;
    text->font = font;
    const Size size = TextDevice(OpenObjectFont(font)).GetTextExtent(text->text);
    // Left-aligned with the bar, its bottom 12 pixels above the bar's middle.
    text->x1 = left;
    text->y1 = middle - size.cy - 12;
    text->x2 = text->x1 + size.cx;
    text->y2 = text->y1 + size.cy;
    insertObject(std::move(text));
    m_host.InvalidateAll();
    return true;
}

} // namespace kv
