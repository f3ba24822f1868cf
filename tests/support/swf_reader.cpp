/*
 * Turns the bytes of an SWF file into an SwfFile and notes whatever does not fit in its problem
 * list. The first 8 bytes are read raw, a CWS body is inflated, and the frame header is taken from
 * the body. The tag records after it are then split up, each body going to decodeSwfTag. A last
 * pass over the finished tags compares frame counts and character ids. One problem list is handed
 * through these steps, so an early fault does not hide later ones, and offsets count from the
 * start of the uncompressed file.
 */
#include "support/swf_reader.h"

#include "support/swf_bits.h"
#include "support/swf_tag_decoder.h"

#include "core/util/zlib_stream.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace kvtest {

namespace {

// Caps the output at 1 GiB, since a header may declare a FileLength of nearly 4 GiB.
constexpr size_t kMaxInflated = size_t(1) << 30;
// The top level is depth 0, so lists at depths 0 to 8 are read and a deeper one comes back empty
// with a problem.
constexpr int kMaxSpriteDepth = 8;

std::string at(size_t offset)
{
    return "at offset " + std::to_string(offset) + ": ";
}

// Checks a tag list as the player would walk it: frame count, definitions
// before use, and no id defined twice. Sprites share the file's dictionary.
void checkTimeline(const std::vector<SwfTag>& tags, uint16_t declaredFrames, const std::string& where,
    std::set<uint16_t>& defined, std::vector<std::string>& problems)
{
    // Counts this list's own ShowFrame tags; those in a sprite are counted by the recursive call,
    // against the sprite's frame count.
    size_t shows = 0;
    for (const SwfTag& t : tags) {
        if (t.code == swfcode::ShowFrame)
            ++shows;
        if (auto id = definedCharacterId(t)) {
            if (!defined.insert(*id).second)
                problems.push_back(at(t.offset) + "character " + std::to_string(*id) + " defined twice");
        }
        // A placement without a character id changes what is already at a depth, so there is no id
        // to look up.
        if (const SwfPlace* p = t.as<SwfPlace>(); p && p->characterId && !defined.count(*p->characterId))
            problems.push_back(at(t.offset) + "places character " + std::to_string(*p->characterId)
                + " that is not defined before");
        if (const SwfSprite* s = t.as<SwfSprite>())
            checkTimeline(s->tags, s->frameCount, "sprite " + std::to_string(s->id), defined, problems);
    }
    if (shows != declaredFrames)
        problems.push_back(where + " declares " + std::to_string(declaredFrames) + " frames but has "
            + std::to_string(shows) + " ShowFrame tags");
}

} // namespace

// Succeeds only when the zlib stream ends exactly where the input does. After a failure out keeps
// what was inflated so far, which readSwf goes on to parse.
bool inflateZlib(std::span<const uint8_t> in, size_t limit, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    kv::ZlibStream stream(kv::ZlibStream::Mode::Inflate);
    if (!stream.ok()) {
        error = "inflateInit failed";
        return false;
    }
    z_stream& z = stream.get();
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(std::min<size_t>(in.size(), UINT32_MAX));
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (out.size() >= limit) {
            error = "inflates to more than " + std::to_string(limit) + " bytes";
            return false;
        }
        // Output grows by 4096, 4096, 8192, 16384 and so on, roughly doubling, with the last step
        // cut so that out never exceeds limit.
        size_t chunk = std::min<size_t>(std::max<size_t>(out.size(), 4096), limit - out.size());
        size_t old = out.size();
        out.resize(old + chunk);
        // The resize may have moved the buffer, so next_out is set afresh on each pass.
        z.next_out = out.data() + old;
        z.avail_out = uInt(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        // Drops the unused tail, which keeps out.size() equal to the bytes really produced.
        out.resize(old + chunk - z.avail_out);
        // Z_BUF_ERROR means no progress was possible. With no input left the stream is cut short;
        // otherwise the loop retries with new output space.
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;
    }
    if (rc != Z_STREAM_END) {
        error = rc == Z_OK || rc == Z_BUF_ERROR ? "zlib stream is truncated"
                                                : std::string("zlib error: ") + (z.msg ? z.msg : "?");
        return false;
    }
    if (z.avail_in != 0) {
        error = std::to_string(z.avail_in) + " bytes after the end of the zlib stream";
        return false;
    }
    return true;
}

// Expects bytes to begin at a record header and base to be that byte's offset in the uncompressed
// file. A bad record ends the walk, because the next header can't be found without a valid length.
// The tags before it are still returned, and "no End tag" is reported as well.
std::vector<SwfTag> readSwfTagList(std::span<const uint8_t> bytes, size_t base, uint8_t version, int depth,
    std::vector<std::string>& problems)
{
    std::vector<SwfTag> tags;
    if (depth > kMaxSpriteDepth) {
        problems.push_back(at(base) + "sprites nested too deep");
        return tags;
    }
    SwfBits in(bytes);
    while (!in.atEnd()) {
        SwfTag tag;
        tag.offset = base + in.pos();
        if (in.remaining() < 2) {
            problems.push_back(at(tag.offset) + "a record header is cut off");
            break;
        }
        uint16_t codeAndLength = in.u16();
        // The upper ten bits are the code and the lower six the length: 0x0685 gives code 26 and
        // length 5.
        tag.code = codeAndLength >> 6;
        size_t length = codeAndLength & 0x3F;
        // 0x3F is not a length but says that a 32-bit length follows. Short bodies may use this
        // form too, so longHeader records which was used.
        if (length == 0x3F) {
            if (in.remaining() < 4) {
                problems.push_back(at(tag.offset) + "a long record header is cut off");
                break;
            }
            tag.longHeader = true;
            length = in.u32();
        }
        // Checked before the body is taken, so a false length can neither read past the end nor
        // cause a huge allocation.
        if (length > in.remaining()) {
            problems.push_back(at(tag.offset) + "tag " + std::to_string(tag.code) + " claims "
                + std::to_string(length) + " bytes but only " + std::to_string(in.remaining()) + " remain");
            break;
        }
        auto body = in.bytes(length);
        // The tag needs its own copy: in readSwf the inflated bytes are a local vector that is
        // gone after the return.
        tag.body.assign(body.begin(), body.end());
        // The position is already past the body, hence the subtraction.
        size_t bodyOffset = base + in.pos() - length;
        tag.decoded = decodeSwfTag(tag.code, body, bodyOffset, version, depth, problems);
        bool end = tag.code == swfcode::End;
        tags.push_back(std::move(tag));
        if (end) {
            if (!in.atEnd())
                problems.push_back(
                    at(base + in.pos()) + std::to_string(in.remaining()) + " bytes after the End tag");
            return tags;
        }
    }
    problems.push_back(at(base + bytes.size()) + "no End tag");
    return tags;
}

SwfFile readSwf(std::span<const uint8_t> bytes)
{
    SwfFile f;
    if (bytes.size() < 8) {
        f.problems.push_back(
            "file of " + std::to_string(bytes.size()) + " bytes is shorter than an SWF header");
        f.actualLength = bytes.size();
        return f;
    }
    // Copies three characters; the fourth stays zero and ends the string built from it below.
    std::copy(bytes.begin(), bytes.begin() + 3, f.header.signature);
    f.header.version = bytes[3];
    // Each byte is widened before its shift, since a byte promoted to int could overflow when
    // shifted by 24.
    f.header.fileLength
        = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
    std::string sig(f.header.signature);

    // Declared outside the branch because rest may point into it until the function returns.
    std::vector<uint8_t> inflated;
    std::span<const uint8_t> rest = bytes.subspan(8);
    if (sig == "CWS") {
        std::string error;
        // Never more than the header declares (one byte more shows that the
        // stream holds too much).
        const size_t declared = f.header.fileLength > 8 ? size_t(f.header.fileLength) - 8 : 0;
        // A FileLength of 25 declares 17 body bytes, so the limit is 18. A failure here does not
        // stop the reading.
        if (!inflateZlib(rest, std::min(declared + 1, kMaxInflated), inflated, error))
            f.problems.push_back("compressed body: " + error);
        rest = inflated;
    } else if (sig != "FWS") {
        f.problems.push_back("signature \"" + sig + "\" is neither FWS nor CWS");
        f.actualLength = bytes.size();
        return f;
    }
    f.actualLength = 8 + rest.size();
    if (f.header.fileLength != f.actualLength)
        f.problems.push_back("FileLength says " + std::to_string(f.header.fileLength)
            + " bytes but the file has " + std::to_string(f.actualLength));

    SwfBits in(rest);
    try {
        unsigned n = in.ub(5);
        // Braces evaluate from left to right, so the four reads fill xMin, xMax, yMin and yMax in
        // stored order.
        f.header.frameSize = { in.sb(n), in.sb(n), in.sb(n), in.sb(n) };
        f.header.frameRate = in.u16();
        f.header.frameCount = in.u16();
    } catch (const SwfBitsError&) {
        f.problems.push_back("header is cut off");
        return f;
    }
    // With 15-bit fields the rectangle takes 65 bits, padded to 9 bytes; rate and count add 4, so
    // tags start at 8 + 13 = 21.
    size_t start = in.pos();
    f.tags = readSwfTagList(rest.subspan(start), 8 + start, f.header.version, 0, f.problems);
    std::set<uint16_t> defined;
    checkTimeline(f.tags, f.header.frameCount, "header", defined, f.problems);
    return f;
}

SwfFile readSwfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SwfFile f;
        f.problems.push_back("cannot open " + path);
        return f;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readSwf(bytes);
}

// The pointers aim into tags, so they hold only while this SwfFile lives and its tags are
// unchanged.
std::vector<const SwfTag*> SwfFile::tagsWithCode(uint16_t code) const
{
    std::vector<const SwfTag*> out;
    for (const SwfTag& t : tags)
        if (t.code == code)
            out.push_back(&t);
    return out;
}

std::vector<std::vector<const SwfTag*>> SwfFile::frames() const
{
    std::vector<std::vector<const SwfTag*>> out;
    std::vector<const SwfTag*> current;
    for (const SwfTag& t : tags) {
        if (t.code == swfcode::ShowFrame) {
            out.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is cleared before the next
            // frame.
            current.clear();
        } else if (t.code != swfcode::End) {
            current.push_back(&t);
        }
    }
    return out;
}

const SwfTag* SwfFile::definition(uint16_t id) const
{
    // Sprites are searched too, and if an id is defined twice the first definition in file order
    // wins.
    const SwfTag* found = nullptr;
    collect(tags, [&](const SwfTag& t) {
        if (!found && definedCharacterId(t) == id)
            found = &t;
    });
    return found;
}

// Reads the id from the raw body, so it does not depend on the decoded fields. DefineFontInfo and
// DefineButtonSound are left out because they refer to an existing character.
std::optional<uint16_t> definedCharacterId(const SwfTag& tag)
{
    switch (tag.code) {
    case swfcode::DefineShape:
    case swfcode::DefineShape2:
    case swfcode::DefineShape3:
    case swfcode::DefineBits:
    case swfcode::DefineBitsJPEG2:
    case swfcode::DefineBitsJPEG3:
    case swfcode::DefineBitsLossless:
    case swfcode::DefineBitsLossless2:
    case swfcode::DefineButton:
    case swfcode::DefineButton2:
    case swfcode::DefineFont:
    case swfcode::DefineFont2:
    case swfcode::DefineText:
    case swfcode::DefineText2:
    case swfcode::DefineEditText:
    case swfcode::DefineSound:
    case swfcode::DefineSprite:
    case swfcode::DefineVideoStream:
        if (tag.body.size() >= 2)
            return uint16_t(tag.body[0] | tag.body[1] << 8);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace kvtest
