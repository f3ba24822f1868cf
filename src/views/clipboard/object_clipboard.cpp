/*
 * Turns objects into a byte payload and back, then fits the objects read into their new project.
 * Writer and reader must keep the same order of fields: project start, count, then the entries.
 * The decoded objects belong to the result, and a failure while reading releases them all. Placing
 * and linking are separate steps on one object, and both go down through groups to the children.
 */
#include "views/clipboard/object_clipboard.h"

#include "objects/s_button.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "platform/archive.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <system_error>

namespace kv {

namespace {

// The kinds a paste creates; the loading bar and the control-bar rectangle
// belong to one movie and end the reading.
bool IsPastedKind(uint8_t code)
{
    switch (code) {
    case SHAP_RECT:
    case SHAP_LINE:
    case SHAP_ELLIPS:
    case SHAP_TEXT:
    case SHAP_IMAGE:
    case SHAP_DIM:
    case SHAP_BUTTON:
    case SHAP_SOUND:
    case SHAP_EDIT:
    case SHAP_GROUP:
    case SHAP_DIM2:
        return true;
    default:
        return false;
    }
}

// The item of a picture name: the project's own, else one loaded from a
// regular file of that name (never a device, pipe or folder a hostile
// payload might name).
SImageItem* PictureItem(const std::string& name, ShapList& target)
{
    if (name.empty())
        return nullptr;
    // The project is searched before the disk, so a picture it already holds is linked even when
    // its file is gone.
    if (SImageItem* found = target.FindImageItemByName(name))
        return found;
    std::error_code ec;
    // With the error code argument a path that cannot be examined counts as no regular file
    // instead of throwing.
    if (!std::filesystem::is_regular_file(std::filesystem::path(name), ec))
        return nullptr;
    return target.GetImageItem(name, true);
}

} // namespace

std::vector<uint8_t> EncodeObjectClipboard(uint32_t projectStart, const std::vector<const Shap*>& objects)
{
    Archive ar = Archive::forWriting();
    ar.writeUInt32(projectStart);
    ar.writeInt32(int32_t(objects.size()));
    for (const Shap* object : objects)
        WriteObjectRecord(ar, *object);
    return ar.takeBytes();
}

std::string DamagedClipboardMessage()
{
    return "The objects on the clipboard are damaged and cannot be pasted.";
}

ClipboardObjects DecodeObjectClipboard(std::span<const uint8_t> bytes)
{
    ClipboardObjects result;
    try {
        Archive ar = Archive::forReading(bytes);
        result.projectStart = ar.readUInt32();
        // The count is checked before any record is read: 1000 entries claimed with 20 bytes
        // remaining are refused at once.
        const int32_t count = ar.readInt32();
        // Every entry takes at least its kind byte.
        if (count < 0 || uint64_t(count) > ar.remaining())
            throw ArchiveException(ArchiveException::Cause::BadData, "object clipboard: bad count");
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t code = ar.readByte();
            // An entry carries no length, so one of another kind cannot be skipped and reading has
            // to stop there. A null object from the record reader ends it the same way.
            std::unique_ptr<Shap> object = IsPastedKind(code) ? ReadObjectRecord(ar, code) : nullptr;
            if (!object) {
                result.endedEarly = true;
                break;
            }
            result.objects.push_back(std::move(object));
        }
    } catch (const std::exception&) {
        // A short or damaged record, or a size no memory can hold.
        for (auto& object : result.objects)
            object->ReleaseResources();
        // Objects read before the damage are dropped as well, so a result never has both objects
        // and an error. The project start may still hold the value read.
        result.objects.clear();
        result.endedEarly = false;
        result.error = DamagedClipboardMessage();
    }
    return result;
}

void PlacePastedObject(Shap& object, int64_t t)
{
    // Times stay 32-bit: a damaged span is cut at the largest time.
    const auto clamp32 = [](int64_t v) {
        return int32_t(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    // Taken once, before startTime changes, and used for the children too. An object from 2000 to
    // 5000 placed at 9000 shifts by 7000 and ends at 12000; its child starting at 2500 then starts
    // at 9500.
    const int64_t shift = t - object.startTime;
    // A lambda has no name for itself inside its body, so it is passed in as self to reach nested
    // groups.
    const auto moveInTime = [&](auto& self, Shap& moved) -> void {
        moved.startTime = clamp32(int64_t(moved.startTime) + shift);
        moved.endTime = clamp32(int64_t(moved.endTime) + shift);
        if (moved.type == SHAP_GROUP)
            for (auto& child : static_cast<SGroup&>(moved).children)
                self(self, *child);
    };
    moveInTime(moveInTime, object);
    object.Move(10, 10);
}

void LinkPastedPictures(Shap& object, ShapList& target)
{
    switch (object.type) {
    case SHAP_IMAGE: {
        auto& picture = static_cast<SImage&>(object);
        picture.item = PictureItem(picture.fileName, target);
        break;
    }
    case SHAP_BUTTON: {
        auto& button = static_cast<SButton&>(object);
        if (button.faceKind == BUTTON_CUSTOM) {
            // Face items and face names are paired by index, and a name without a usable picture
            // sets its item to null.
            for (size_t i = 0; i < button.faceItems.size(); ++i)
                button.faceItems[i] = PictureItem(button.faceNames[i], target);
        } else if (const ShapKindHooks* hooks = FindShapKind(SHAP_BUTTON); hooks && hooks->linkImages) {
            hooks->linkImages(object, target);
        }
        break;
    }
    case SHAP_GROUP:
        for (auto& child : static_cast<SGroup&>(object).children)
            LinkPastedPictures(*child, target);
        break;
    default:
        // The hook is optional; an object whose kind has none is left as it is.
        if (const ShapKindHooks* hooks = FindShapKind(object.type); hooks && hooks->linkImages)
            hooks->linkImages(object, target);
        break;
    }
}

} // namespace kv
