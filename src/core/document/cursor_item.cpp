/*
 * Builds, stores, loads and compares mouse pointers. The record layout is produced in write alone,
 * which serves both storing and same_shape, and the loading half of serialize must read the same
 * order. The picture in bitmap32 is not stored but derived from the shape again on loading. The
 * archive version has to be set before loading, since it decides whether replacement data is
 * expected.
 */
#include "core/document/cursor_item.h"

#include "core/document/archive_version.h"
#include "core/imaging/bitmap_serialize.h"

#include <algorithm>

namespace kv {

namespace {

std::shared_ptr<const Dib> shadowOf(const Dib& shape)
{
    return MaskToDib32(shape, kCursorShadowAlpha);
}

} // namespace

cursor_item cursor_item::arrow()
{
    // Drawn once: every new document starts with it, and its pictures are
    // shared read-only.
    static const cursor_item built = [] {
        cursor_item c;
        const CursorImage arrowImage = CursorImage::arrow();
        std::shared_ptr<const Dib> shape = StackCursorBitmaps(arrowImage);
        // The shadowed picture is made here because shape is moved away right after.
        if (shape)
            c.bitmap32 = shadowOf(*shape);
        c.bitmap = std::move(shape);
        c.hotspot_x = uint16_t(arrowImage.hotspot.x);
        c.hotspot_y = uint16_t(arrowImage.hotspot.y);
        c.ibeam = 0;
        return c;
    }();
    return built;
}

// An icon's own flag and hotspot take the place of the item's fields. Without a shape nothing
// marks the gap; the loader notices it by the bytes that follow not being a bitmap.
void cursor_item::write(Archive& ar, const Dib* shape) const
{
    if (icon) {
        ar.writeInt32(icon->isIcon ? 1 : 0);
        ar.writeInt32(icon->hotspot.x);
        ar.writeInt32(icon->hotspot.y);
    } else {
        ar.writeInt32(0);
        ar.writeInt32(hotspot_x);
        ar.writeInt32(hotspot_y);
    }
    ar.writeInt32(ibeam);
    if (shape)
        bitmap_store(*shape, ar);
    ar.writeByte(replacement ? 1 : 0);
    if (replacement) {
        bitmap_store(*replacement, ar);
        ar.writeInt32(replacement_hotspot_x);
        ar.writeInt32(replacement_hotspot_y);
    }
}

bool cursor_item::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        // An item with an icon gets its bitmap rebuilt from it, so the icon decides what is
        // stored.
        if (icon)
            bitmap = StackCursorBitmaps(*icon);
        write(ar, bitmap.get());
        return true;
    }

    ar.readInt32(); // icon flag
    const int32_t hx = ar.readInt32();
    const int32_t hy = ar.readInt32();
    ibeam = ar.readInt32();
    // bitmap_serialize leaves the position where it was when the bytes are
    // not a bitmap: no shape was stored.
    std::unique_ptr<Dib> shape;
    if (bitmap_serialize(shape, ar)) {
        bitmap32 = shadowOf(*shape);
        bitmap = std::move(shape);
        hotspot_x = uint16_t(hx);
        hotspot_y = uint16_t(hy);
    } else {
        // The hotspot and ibeam values just read are given up along with the missing shape, as
        // they would not fit the arrow's picture.
        cursor_item a = arrow();
        bitmap = std::move(a.bitmap);
        bitmap32 = std::move(a.bitmap32);
        hotspot_x = a.hotspot_x;
        hotspot_y = a.hotspot_y;
        ibeam = 0;
    }
    // A leftover icon would replace the loaded bitmap at the next store.
    icon.reset();
    source_cursor = kNoCursor;

    replacement.reset();
    replacement_hotspot_x = 0;
    replacement_hotspot_y = 0;
    // The version is tested first so that no byte is consumed from older files: version 17 reads
    // nothing here, version 18 reads the flag. A flagged picture that cannot be read is an error,
    // unlike a missing shape, which has a fallback.
    if (archive_version() >= kPointerExtrasFromV && ar.readByte() == 1) {
        std::unique_ptr<Dib> picture;
        if (!bitmap_serialize(picture, ar))
            throw ArchiveException(
                ArchiveException::Cause::BadData, "cursor_item: replacement picture unreadable");
        replacement = CopyToDib32(*picture);
        replacement_hotspot_x = ar.readInt32();
        replacement_hotspot_y = ar.readInt32();
    }
    return true;
}

// Cheap tests on hotspot and size come first, then the stored records are compared byte for byte,
// so ibeam, the icon flag and the replacement count too. An item without a bitmap matches nothing,
// not even itself.
bool cursor_item::same_shape(const cursor_item* other) const
{
    if (!other || hotspot_x != other->hotspot_x || hotspot_y != other->hotspot_y)
        return false;
    if (!bitmap || !other->bitmap)
        return false;
    if (bitmap->width() != other->bitmap->width() || bitmap->height() != other->bitmap->height())
        return false;
    auto record = [](const cursor_item& c) {
        Archive ar = Archive::forWriting();
        // The items are const here, so an icon's picture is built into a local for the comparison
        // and bitmap stays untouched.
        std::unique_ptr<Dib> fromIcon = c.icon ? StackCursorBitmaps(*c.icon) : nullptr;
        c.write(ar, fromIcon ? fromIcon.get() : c.bitmap.get());
        return ar.takeBytes();
    };
    return record(*this) == record(*other);
}

} // namespace kv
