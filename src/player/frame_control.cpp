/*
 * Rewrites a SWF movie so that its main timeline can be read and steered from outside the player.
 * The bytes are first unpacked into a plain FWS file, then the header is measured and the tags are
 * listed to find the frame boundaries. Actions assembles bytecode that registers callbacks, and
 * this goes in as a tag before the first ShowFrame. As that lengthens the file, the length field
 * is rewritten last. The input stays untouched, and malformed input gives nothing.
 */
#include "player/frame_control.h"

#include <zlib.h>

#include <string_view>

namespace kv {

namespace {

// Codes from 0x80 up are followed by a 16-bit length, so kPush and kDefineFunction go through
// record(), the others through op().
constexpr uint8_t kPush = 0x96, kGetVariable = 0x1C, kGetMember = 0x4E, kCallMethod = 0x52, kPop = 0x17,
                  kReturn = 0x3E, kDefineFunction = 0x9B;
constexpr uint16_t kTagShowFrame = 1, kTagDoAction = 12;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The movie as an uncompressed file ("FWS"), or nothing.
std::optional<std::vector<uint8_t>> plainMovie(std::span<const uint8_t> swf)
{
    if (swf.size() < 8 || swf[1] != 'W' || swf[2] != 'S')
        return std::nullopt;
    // The field counts the whole unpacked file, these first 8 bytes included. The 256 MiB limit
    // keeps a false length from causing a huge allocation below.
    const uint32_t length = le32(swf.data() + 4);
    if (length < 8 || length > (256u << 20))
        return std::nullopt;
    if (swf[0] == 'F') {
        if (length > swf.size())
            return std::nullopt;
        return std::vector<uint8_t>(swf.begin(), swf.begin() + length);
    }
    if (swf[0] != 'C')
        return std::nullopt;
    std::vector<uint8_t> out(length);
    std::copy(swf.begin(), swf.begin() + 8, out.begin());
    out[0] = 'F';
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = const_cast<Bytef*>(swf.data() + 8);
    z.avail_in = uInt(swf.size() - 8);
    z.next_out = out.data() + 8;
    z.avail_out = uInt(length - 8);
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    // The stream must end exactly where the length says: for 100, after 92 bytes. Shorter data
    // leaves avail_out above 0, longer data does not reach Z_STREAM_END.
    if (rc != Z_STREAM_END || z.avail_out != 0)
        return std::nullopt;
    return out;
}

// Offset of the first tag: after the signature, length, frame rectangle,
// rate and frame count; 0 when the bytes end first.
size_t firstTag(std::span<const uint8_t> movie, MovieHeader* header)
{
    if (movie.size() < 9)
        return 0;
    const int nbits = movie[8] >> 3;
    // Five bits for the width, then four values of nbits each, rounded up to bytes: 15 gives 65
    // bits, so 9 bytes, and the first tag lies at 8 + 9 + 4 = 21.
    const size_t rectBytes = (5 + 4 * size_t(nbits) + 7) / 8;
    const size_t end = 8 + rectBytes + 4;
    if (end > movie.size())
        return 0;
    if (header) {
        int values[4] {};
        size_t bit = 5;
        for (int& v : values) {
            uint32_t u = 0;
            for (int i = 0; i < nbits; ++i, ++bit)
                u = u << 1 | ((movie[8 + bit / 8] >> (7 - bit % 8)) & 1);
            // Sign extension: with nbits 5, the bits 11110 read as 30 and become 30 - 32 = -2.
            // Testing nbits first avoids a negative shift.
            v = nbits > 0 && (u >> (nbits - 1)) ? int(u) - (1 << nbits) : int(u);
        }
        // The values come as xmin, xmax, ymin, ymax in twentieths of a pixel: 0 and 11000 make a
        // width of 550.
        header->width = (values[1] - values[0]) / 20;
        header->height = (values[3] - values[2]) / 20;
        // Fixed point with the fraction byte first: 0x80 0x18 is 24.5.
        header->frameRate = movie[8 + rectBytes + 1] + movie[8 + rectBytes] / 256.0;
        header->frameCount = movie[8 + rectBytes + 2] | movie[8 + rectBytes + 3] << 8;
        header->version = movie[3];
    }
    return end;
}

struct Tag {
    size_t start = 0; // offset of the tag's header
    uint16_t code = 0;
};

// The top-level tags up to End; nothing when a tag runs past the bytes.
std::optional<std::vector<Tag>> tags(std::span<const uint8_t> movie, size_t offset)
{
    std::vector<Tag> out;
    while (offset + 2 <= movie.size()) {
        const uint16_t head = uint16_t(movie[offset] | movie[offset + 1] << 8);
        size_t length = head & 0x3F, size = 2;
        // The low six bits hold the length; 0x3F there means that a 32-bit length follows.
        if (length == 0x3F) {
            if (offset + 6 > movie.size())
                return std::nullopt;
            length = le32(movie.data() + offset + 2);
            size = 6;
        }
        // offset + size is within the movie at this point, so the subtraction cannot wrap.
        if (length > movie.size() - offset - size)
            return std::nullopt;
        out.push_back({ offset, uint16_t(head >> 6) });
        if (head >> 6 == 0)
            return out;
        offset += size + length;
    }
    return out;
}

// Builds bytecode for a stack machine: operands are pushed before the op that consumes them. For a
// method call the arguments go last one first, then their count, the object and the method name.
class Actions {
public:
    std::vector<uint8_t> bytes;

    void op(uint8_t code) { bytes.push_back(code); }
    void pushString(std::string_view s)
    {
        // The extra 2 are the type byte and the closing zero: "_root" makes 7. The total has to
        // fit the 16-bit length field.
        record(kPush, uint32_t(s.size() + 2));
        bytes.push_back(0);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    void pushInt(uint32_t v)
    {
        record(kPush, 5);
        bytes.push_back(7);
        put32(bytes, v);
    }
    void pushNull()
    {
        record(kPush, 1);
        bytes.push_back(2);
    }
    // _root.<name>
    void rootMember(std::string_view name)
    {
        pushString("_root");
        op(kGetVariable);
        pushString(name);
        op(kGetMember);
    }
    // _root.<method>(args...) with the arguments already pushed, result dropped.
    void callRoot(std::string_view method, uint32_t argCount)
    {
        pushInt(argCount);
        pushString("_root");
        op(kGetVariable);
        pushString(method);
        op(kCallMethod);
        op(kPop);
    }
    // flash.external.ExternalInterface.addCallback(name, null, function () { body })
    void addCallback(std::string_view name, const Actions& body)
    {
        // The record covers only the empty name, the parameter count and the body size; the body
        // follows outside it.
        record(kDefineFunction, uint32_t(1 + 2 + 2));
        bytes.push_back(0); // anonymous: the function stays on the stack
        put16(bytes, 0); // no parameters
        put16(bytes, uint32_t(body.bytes.size()));
        bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
        // The function already on the stack is the third argument, so null and the name follow it
        // in reverse order.
        pushNull();
        pushString(name);
        pushInt(3);
        pushString("flash");
        op(kGetVariable);
        pushString("external");
        op(kGetMember);
        pushString("ExternalInterface");
        op(kGetMember);
        pushString("addCallback");
        op(kCallMethod);
        op(kPop);
    }

private:
    void record(uint8_t code, uint32_t length)
    {
        bytes.push_back(code);
        put16(bytes, length);
    }
};

std::vector<uint8_t> doActionTag(const Actions& actions)
{
    std::vector<uint8_t> tag;
    // Counts the closing ActionEnd byte. The long form is used whatever the size, which makes the
    // header word 0x033F.
    const uint32_t length = uint32_t(actions.bytes.size() + 1);
    put16(tag, kTagDoAction << 6 | 0x3F);
    put32(tag, length);
    tag.insert(tag.end(), actions.bytes.begin(), actions.bytes.end());
    tag.push_back(0); // ActionEnd
    return tag;
}

std::vector<uint8_t> controlTag(bool play)
{
    Actions a;
    auto getter = [](std::string_view member) {
        Actions f;
        f.rootMember(member);
        f.op(kReturn);
        return f;
    };
    auto call = [](std::string_view method, bool rewind) {
        Actions f;
        if (rewind)
            f.pushInt(1);
        // gotoAndStop counts frames from 1, so the 1 pushed above is the first frame.
        // _currentframe also counts from 1, and kvFrame returns it unconverted.
        f.callRoot(method, rewind ? 1 : 0);
        return f;
    };
    a.addCallback("kvFrame", getter("_currentframe"));
    a.addCallback("kvTotal", getter("_totalframes"));
    a.addCallback("kvPlay", call("play", false));
    a.addCallback("kvStop", call("stop", false));
    a.addCallback("kvRewind", call("gotoAndStop", true));
    // Runs with the first frame's actions, so the movie holds there until it is told to play.
    if (!play)
        a.op(0x07); // Stop
    return doActionTag(a);
}

std::vector<uint8_t> stopTag()
{
    Actions a;
    a.op(0x07); // Stop
    return doActionTag(a);
}

} // namespace

std::optional<MovieHeader> ReadMovieHeader(std::span<const uint8_t> swf)
{
    // The tags are not walked here, so a header can be read from a movie that AddFrameControl
    // refuses.
    std::optional<std::vector<uint8_t>> movie = plainMovie(swf);
    MovieHeader header;
    if (!movie || firstTag(*movie, &header) == 0)
        return std::nullopt;
    return header;
}

std::optional<std::vector<uint8_t>> AddFrameControl(std::span<const uint8_t> swf, FrameControlOptions options)
{
    std::optional<std::vector<uint8_t>> movie = plainMovie(swf);
    if (!movie)
        return std::nullopt;
    const size_t start = firstTag(*movie, nullptr);
    if (start == 0)
        return std::nullopt;
    std::optional<std::vector<Tag>> list = tags(*movie, start);
    if (!list)
        return std::nullopt;
    // With ShowFrame tags at 40, 90 and 150, first becomes 40 and last 150; in a one-frame movie
    // both are the same offset.
    size_t first = 0, last = 0;
    bool any = false;
    for (const Tag& t : *list)
        if (t.code == kTagShowFrame) {
            first = any ? first : t.start;
            last = t.start;
            any = true;
        }
    if (!any)
        first = last = list->empty() ? movie->size() : list->back().start;

    std::vector<uint8_t> out(movie->begin(), movie->begin() + first);
    const std::vector<uint8_t> control = controlTag(options.play);
    out.insert(out.end(), control.begin(), control.end());
    // Placed before the last ShowFrame, the stop belongs to the last frame and runs before the
    // movie can wrap round. Both offsets refer to the old bytes, so the pieces are copied from
    // movie, not moved within out.
    if (!options.loop && any) {
        out.insert(out.end(), movie->begin() + first, movie->begin() + last);
        const std::vector<uint8_t> stop = stopTag();
        out.insert(out.end(), stop.begin(), stop.end());
        out.insert(out.end(), movie->begin() + last, movie->end());
    } else {
        out.insert(out.end(), movie->begin() + first, movie->end());
    }
    // ExternalInterface needs at least version 8; a higher one is kept.
    if (out[3] < 8)
        out[3] = 8;
    // Taken after the insertions, as the field must give the full size of the new file, low byte
    // first.
    const uint32_t length = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(length >> (8 * i));
    return out;
}

} // namespace kv
