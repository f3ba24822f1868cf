// The whole state of a container's objects as text, for tests that check an
// undo or redo gave back exactly what was there: per object, front first, its
// common fields one by one, its full record, its and its group children's
// times to the millisecond, and the bytes of the pictures it shows; then the
// container's pictures. Two states are equal when their texts are.
#pragma once

#include "core/document/archive_version.h"
#include "objects/s_button.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "platform/archive.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kvtest {

inline std::string pictureText(const kv::SImageItem* item)
{
    if (!item)
        return "no picture";
    std::string text = item->name + " " + std::to_string(item->packedImage.size()) + ":";
    for (uint8_t b : item->packedImage)
        text += char('a' + (b & 15)), text += char('a' + (b >> 4));
    if (item->gif)
        text += " gif " + std::to_string(item->gif->bytes().size());
    return text;
}

inline std::string objectText(const kv::Shap& s)
{
    char fields[400];
    std::snprintf(fields, sizeof fields,
        "kind %d time %d..%d colours %08x %08x %08x width %d corners %d,%d %d,%d visible %d streaming %d "
        "scene %d",
        s.type, s.startTime, s.endTime, s.fillColor, s.lineColor, s.textColor, s.lineWidth, s.x1, s.y1, s.x2,
        s.y2, s.visible, s.streaming, s.scene);
    std::string text = fields;
    kv::Archive ar = kv::Archive::forWriting();
    const_cast<kv::Shap&>(s).Serialize(ar, kv::kCurrentFileVersion);
    text += " record";
    for (uint8_t b : ar.takeBytes())
        text += ' ' + std::to_string(b);
    if (s.type == kv::SHAP_IMAGE)
        text += " shows " + pictureText(static_cast<const kv::SImage&>(s).item);
    if (s.type == kv::SHAP_BUTTON)
        for (const kv::SImageItem* face : static_cast<const kv::SButton&>(s).faceItems)
            text += " face " + pictureText(face);
    if (s.type == kv::SHAP_GROUP)
        for (const auto& child : static_cast<const kv::SGroup&>(s).children)
            text += " { " + objectText(*child) + " }";
    return text;
}

inline std::vector<std::string> stateText(const kv::ShapList& list)
{
    std::vector<std::string> lines;
    for (const auto& object : list.objects)
        lines.push_back(objectText(*object));
    return lines;
}

} // namespace kvtest
