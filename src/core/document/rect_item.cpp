/*
 * Keeps a recorded frame's blocks consistent through switching, copying, the file record and the
 * check before use. Loops over what is shown run to count, loops over what is kept run to
 * storedBlockCount(), so a frame switched off is still copied and saved whole although its count
 * is 0. When reading, both numbers come before the blocks because they decide how many blocks
 * follow.
 */
#include "core/document/rect_item.h"

#include "core/document/archive_version.h"
#include "core/document/mouse_item.h"
#include "core/imaging/packed_image.h"
#include "core/util/msglog.h"
#include "platform/app_services.h"

#include <cstdio>
#include <string>

namespace kv {

rect_item::rect_item()
{
    // The member initialiser leaves every kind 0, which is no BlockKind value.
    kinds.fill(BLOCK_PACKED);
}

int rect_item::FreeData()
{
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    for (int i = 0; i < count && i < kSlots; ++i)
        std::vector<uint8_t>().swap(data[i]);
    return count;
}

bool rect_item::switchOff()
{
    // A second switch would copy the 0 in count over the real number and lose the blocks. With 3
    // blocks, count 3 and stored_blocks 255 become 0 and 3.
    if (isOff())
        return false;
    stored_blocks = count;
    count = 0;
    return true;
}

bool rect_item::switchOn()
{
    if (!isOff())
        return false;
    // count has to take the number before the 255 marker overwrites it.
    count = stored_blocks;
    stored_blocks = kStoredAll;
    return true;
}

std::unique_ptr<rect_item> rect_item::Clone() const
{
    auto copy = std::make_unique<rect_item>();
    copy->stored_blocks = stored_blocks;
    copy->time = time;
    copy->count = count;
    // stored_blocks is a byte and can hold up to 254, so the bound keeps the loop inside the 8
    // entries.
    const int n = std::min(storedBlockCount(), kSlots);
    for (int i = 0; i < n; ++i) {
        copy->kinds[i] = kinds[i];
        copy->rects[i] = rects[i];
        copy->data[i] = data[i];
    }
    return copy;
}

bool rect_item::serialize(Archive& ar)
{
    if (ar.isStoring()) {
        if (count > kMaxBlocks || storedBlockCount() > kMaxBlocks) {
            msglog_add("rect_item::serialize ERROR[0]");
            return false;
        }
        ar.writeByte(count);
        ar.writeByte(stored_blocks);
        ar.writeUInt32(round_down_100(time));
        for (int i = 0; i < storedBlockCount(); ++i) {
            ar.writeByte(kinds[i]);
            ar.writeRect(rects[i]);
            ar.writeInt32(int32_t(data[i].size()));
            ar.writeBytes(data[i].data(), data[i].size());
        }
        return true;
    }

    const int32_t v = archive_version();
    count = ar.readByte();
    if (count > kMaxBlocks) {
        msglog_add("rect_item::serialize ERROR[1]");
        return false;
    }
    stored_blocks = v >= kStoredBlocksFromV ? ar.readByte() : kStoredAll;
    // A record holding more blocks than a frame can is refused like a count
    // above 7, before any block is read into the tables.
    if (storedBlockCount() > kMaxBlocks) {
        msglog_add("rect_item::serialize ERROR[1]");
        return false;
    }
    if (v <= kFrameExtrasUpToV)
        ar.readUInt16();
    time = round_down_100(ar.readUInt32());
    for (int i = 0; i < storedBlockCount(); ++i) {
        kinds[i] = ar.readByte();
        rects[i] = ar.readRect();
        const int32_t size = ar.readInt32();
        // Tested while still signed, since the cast below would turn -1 into a huge length.
        if (size < 0)
            throw ArchiveException(ArchiveException::Cause::BadData, "rect_item: negative block size");
        data[i] = ar.readBlock(uint64_t(size));
    }
    if (v <= kFrameExtrasUpToV)
        ar.readBlock(ar.readByte());
    return true;
}

namespace {

// JPEG data starts with the start-of-image marker followed by another marker.
bool looksLikeJpeg(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

} // namespace

// An empty frame, or one switched off, has count 0 and passes without a look at its data.
bool rect_item::check_bug()
{
    for (int i = 0; i < count && i < kSlots; ++i) {
        const std::vector<uint8_t>& block = data[i];
        bool corrupt = block.empty();
        bool unpacks = true;
        if (!corrupt && kinds[i] == BLOCK_JPEG) {
            unpacks = looksLikeJpeg(block);
        } else if (!corrupt) {
            auto header = PackedImageHeader::read(block);
            corrupt = !header || header->unpacked_size > kMaxUnpackedSize;
            // A corrupt block counts as unpacking so that only the first message applies, and the
            // short circuit keeps an oversized picture from being decoded.
            unpacks = corrupt || lossless_decode(block) != nullptr;
        }
        if (corrupt) {
            appServices().ShowMainMessageBox("Corrupt frame,disable", MB_OK);
            // With stored_blocks at 255 this is no switch-off: storedBlockCount() drops to 0 too,
            // so a save writes no blocks and switchOn() refuses.
            count = 0;
            return false;
        }
        if (!unpacks) {
            char text[64];
            std::snprintf(text, sizeof text, "rect_item::check_bug i=%d,type=%d", i, int(count));
            appServices().ShowMainMessageBox(text, MB_OK);
            count = 0;
            return false;
        }
    }
    return true;
}

} // namespace kv
