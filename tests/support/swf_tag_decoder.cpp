// Field layouts of the tags the test reader decodes.
#include "support/swf_tag_decoder.h"
#include "support/swf_bits.h"

namespace kvtest {

namespace {

// Output limit of 256 MiB (268,435,456 bytes) handed to inflateZlib, so a small compressed body
// cannot demand unbounded memory.
constexpr size_t kMaxBitmapBytes = size_t(256) << 20;

// What the readers need to know about the current tag besides its bytes. It holds a reference to
// the caller's problem list, so it must not outlive the decodeSwfTag call that builds it.
struct Context {
    uint16_t code;
    size_t offset; // of the body in the file
    uint8_t version;
    int depth;
    std::vector<std::string>& problems;

    // Can be const although it appends: the constness of a Context does not extend to the vector
    // behind the reference. It records and returns, so decoding goes on; a reader that cannot go
    // on throws SwfBitsError instead.
    void problem(const std::string& what) const
    {
        problems.push_back(
            "tag " + std::to_string(code) + " at offset " + std::to_string(offset) + ": " + what);
    }
};

// Gives the decoded tag its own bytes, so the result does not depend on the buffer the span points
// into.
std::vector<uint8_t> copy(std::span<const uint8_t> s)
{
    return { s.begin(), s.end() };
}

SwfRect readRect(SwfBits& in)
{
    // A rectangle starts and ends on a byte boundary, with one width for all four values. With n =
    // 5 it takes 5 + 4 * 5 = 25 bits, and the closing align drops 7 more to make 4 bytes.
    in.align();
    unsigned n = in.ub(5);
    SwfRect r;
    r.xMin = in.sb(n);
    r.xMax = in.sb(n);
    r.yMin = in.sb(n);
    r.yMax = in.sb(n);
    in.align();
    return r;
}

SwfRgba readRgb(SwfBits& in, bool alpha)
{
    SwfRgba c;
    c.r = in.u8();
    c.g = in.u8();
    c.b = in.u8();
    // Without alpha no fourth byte is consumed and the colour counts as opaque. A wrong `alpha`
    // argument would therefore shift every field read after it.
    c.a = alpha ? in.u8() : 255;
    return c;
}

SwfMatrix readMatrix(SwfBits& in)
{
    in.align();
    SwfMatrix m;
    // The assignment inside the condition is intended: it keeps the presence bit in the result and
    // branches on it. When the bit is clear, the scale values keep their defaults.
    if ((m.hasScale = in.ub(1))) {
        unsigned n = in.ub(5);
        m.scaleX = in.sb(n);
        m.scaleY = in.sb(n);
    }
    if ((m.hasRotate = in.ub(1))) {
        unsigned n = in.ub(5);
        m.rotateSkew0 = in.sb(n);
        m.rotateSkew1 = in.sb(n);
    }
    // Translation has no presence bit, unlike scale and rotation; its width field is read every
    // time.
    unsigned n = in.ub(5);
    m.translateX = in.sb(n);
    m.translateY = in.sb(n);
    in.align();
    return m;
}

SwfCxform readCxform(SwfBits& in, bool alpha)
{
    in.align();
    SwfCxform c;
    c.withAlpha = alpha;
    // The add flag comes before the multiply flag, yet the multiply values come before the add
    // values. Swapping either pair breaks the layout.
    c.hasAdd = in.ub(1);
    c.hasMult = in.ub(1);
    // Four bits give a width of at most 15, so each signed value fits the int16_t it is narrowed
    // to.
    unsigned n = in.ub(4);
    int channels = alpha ? 4 : 3;
    if (c.hasMult)
        for (int i = 0; i < channels; ++i)
            c.mult[i] = int16_t(in.sb(n));
    if (c.hasAdd)
        for (int i = 0; i < channels; ++i)
            c.add[i] = int16_t(in.sb(n));
    in.align();
    return c;
}

// Collects actions up to the zero code, which is consumed but not stored. Codes from 0x80 up carry
// a 16-bit length and that many bytes, kept raw; lower codes are a single byte.
std::vector<SwfAction> readActions(SwfBits& in)
{
    std::vector<SwfAction> out;
    for (;;) {
        SwfAction a;
        a.code = in.u8();
        if (a.code == 0)
            return out;
        if (a.code >= 0x80)
            a.data = copy(in.bytes(in.u16()));
        out.push_back(std::move(a));
    }
}

SwfSoundInfo readSoundInfo(SwfBits& in)
{
    SwfSoundInfo s;
    s.flags = in.u8();
    if (s.flags & 1)
        s.inPoint = in.u32();
    if (s.flags & 2)
        s.outPoint = in.u32();
    if (s.flags & 4)
        s.loopCount = in.u16();
    if (s.flags & 8) {
        s.envelopePoints = in.u8();
        // Envelope points are counted but not kept. Each takes 8 bytes, so 3 points skip 24, which
        // leaves the reader at the next field.
        in.skip(size_t(s.envelopePoints) * 8);
    }
    return s;
}

// Reads a fill style list and then a line style list, appending to what the shape already has.
// readShapeRecords calls it again when a record brings new styles, so the vectors hold the styles
// of the whole shape in reading order.
void readStyles(SwfBits& in, uint16_t code, SwfShape& shape)
{
    bool alpha = code == swfcode::DefineShape3;
    bool extended = code != swfcode::DefineShape;
    // A count byte of 0xFF means that the real count follows in 16 bits, which allows 300 styles,
    // for example. In DefineShape there is no such escape and 0xFF is simply 255.
    auto count = [&] {
        size_t n = in.u8();
        if (n == 0xFF && extended)
            n = in.u16();
        return n;
    };
    for (size_t i = count(); i > 0; --i) {
        SwfFillStyle f;
        f.type = in.u8();
        if (f.type == 0x00) {
            f.color = readRgb(in, alpha);
        } else if (f.type == 0x10 || f.type == 0x12 || f.type == 0x13) {
            f.matrix = readMatrix(in);
            // Only the low four bits are the number of gradient stops: 0xC3 gives 3.
            unsigned n = in.u8() & 0x0F;
            for (unsigned g = 0; g < n; ++g) {
                // The ratio is read into a local first because C++ does not fix the order in which
                // function arguments are evaluated; with both reads inside the call, the colour
                // could be read before the ratio.
                uint8_t ratio = in.u8();
                f.gradient.emplace_back(ratio, readRgb(in, alpha));
            }
            // Type 0x13 has two more bytes after its stops. They are not stored, but must be
            // passed to reach the next style.
            if (f.type == 0x13)
                in.skip(2);
        } else if (f.type >= 0x40 && f.type <= 0x43) {
            f.bitmapId = in.u16();
            f.matrix = readMatrix(in);
        } else {
            // The length of an unknown style cannot be known, so there is no position to resume
            // from. The exception ends the whole tag.
            throw SwfBitsError("unknown fill style type " + std::to_string(f.type));
        }
        shape.fillStyles.push_back(f);
    }
    for (size_t i = count(); i > 0; --i) {
        SwfLineStyle l;
        l.width = in.u16();
        l.color = readRgb(in, alpha);
        shape.lineStyles.push_back(l);
    }
}

// Shape records up to and including the end record; styles only for shapes.
void readShapeRecords(SwfBits& in, uint16_t code, SwfShape& shape)
{
    // These widths apply to the fill and line indexes below until a record with new styles
    // replaces them.
    unsigned fillBits = in.ub(4);
    unsigned lineBits = in.ub(4);
    for (;;) {
        SwfShapeRecord r;
        // A first bit of 0 marks a state change, whose five flags tell which fields follow, in
        // this order. All five clear is the end record, which is not stored. Records are packed
        // bit by bit, with no alignment here between them.
        if (in.ub(1) == 0) {
            r.stateFlags = uint8_t(in.ub(5));
            if (r.stateFlags == 0)
                break;
            if (r.stateFlags & 1) {
                unsigned n = in.ub(5);
                r.moveX = in.sb(n);
                r.moveY = in.sb(n);
            }
            if (r.stateFlags & 2)
                r.fill0 = in.ub(fillBits);
            if (r.stateFlags & 4)
                r.fill1 = in.ub(fillBits);
            if (r.stateFlags & 8)
                r.line = in.ub(lineBits);
            if (r.stateFlags & 16) {
                // Glyph outlines have no style lists, so the flag cannot be valid here; going on
                // would read outline bits as styles.
                if (code == swfcode::DefineFont || code == swfcode::DefineFont2)
                    throw SwfBitsError("new styles inside a glyph");
                readStyles(in, code, shape);
                // New style lists bring their own index widths. Keeping the old ones would misread
                // every later index.
                fillBits = in.ub(4);
                lineBits = in.ub(4);
            }
        } else if (in.ub(1) == 1) {
            r.kind = SwfShapeRecord::Straight;
            // The stored width is two less than the real one, so 0 to 15 stands for 2 to 17 bits.
            unsigned n = in.ub(4) + 2;
            // A set bit means a line with both deltas. Otherwise one more bit picks a vertical
            // line (1, only dy) or a horizontal one (0, only dx), and the other delta keeps its
            // default.
            if (in.ub(1)) {
                r.dx = in.sb(n);
                r.dy = in.sb(n);
            } else if (in.ub(1)) {
                r.dy = in.sb(n);
            } else {
                r.dx = in.sb(n);
            }
        } else {
            r.kind = SwfShapeRecord::Curved;
            // One width serves all four deltas, the control point's pair first.
            unsigned n = in.ub(4) + 2;
            r.controlDx = in.sb(n);
            r.controlDy = in.sb(n);
            r.dx = in.sb(n);
            r.dy = in.sb(n);
        }
        shape.records.push_back(r);
    }
    in.align();
}

SwfShape readShape(SwfBits& in, uint16_t code)
{
    SwfShape s;
    s.id = in.u16();
    s.bounds = readRect(in);
    readStyles(in, code, s);
    readShapeRecords(in, code, s);
    return s;
}

// Inflates bitmap data and reports failures instead of throwing, so the caller keeps the fields it
// has already read. An `expected` of 0 means the size is not known and turns off the size check;
// on a mismatch the inflated bytes stay in `out`.
void inflateInto(std::span<const uint8_t> z, size_t expected, std::vector<uint8_t>& out, const Context& cx)
{
    std::string error;
    if (!inflateZlib(z, kMaxBitmapBytes, out, error))
        cx.problem("bitmap data: " + error);
    else if (expected && out.size() != expected)
        cx.problem("bitmap data inflates to " + std::to_string(out.size()) + " bytes, expected "
            + std::to_string(expected));
}

SwfBitmap readLossless(SwfBits& in, const Context& cx)
{
    SwfBitmap b;
    b.id = in.u16();
    b.format = in.u8();
    b.width = in.u16();
    b.height = in.u16();
    bool alpha = cx.code == swfcode::DefineBitsLossless2;
    size_t expected = 0;
    size_t w = b.width, h = b.height;
    if (b.format == 3) {
        // The byte holds the number of colours minus one. 255 means 256 colours, which no longer
        // fits in 8 bits.
        b.colorTableSize = uint16_t(in.u8() + 1);
        // Colour table plus one byte per pixel, with rows padded to a multiple of 4. Four colours
        // without alpha at 5 by 2 pixels give 4 * 3 + 8 * 2 = 28 bytes.
        expected = b.colorTableSize * (alpha ? 4 : 3) + ((w + 3) & ~size_t(3)) * h;
    } else if (b.format == 4 && !alpha) {
        // Two bytes per pixel, rows again padded to 4: a width of 3 gives 8 bytes per row, not 6.
        // The alpha variant of the tag does not have this format and ends in the unknown branch.
        expected = ((w * 2 + 3) & ~size_t(3)) * h;
    } else if (b.format == 5) {
        expected = w * h * 4;
    } else {
        // `expected` stays 0 here, so the data is still inflated, just without a size check.
        cx.problem("unknown lossless bitmap format " + std::to_string(b.format));
    }
    inflateInto(in.rest(), expected, b.pixels, cx);
    return b;
}

SwfButton readButton(SwfBits& in, const Context& cx)
{
    SwfButton b;
    bool two = cx.code == swfcode::DefineButton2;
    b.id = in.u16();
    size_t actionOffset = 0;
    if (two) {
        b.trackAsMenu = in.u8() & 1;
        actionOffset = in.u16();
    }
    // Taken right after the offset field, for the ActionOffset check below.
    size_t recordsStart = in.pos();
    for (;;) {
        uint8_t flags = in.u8();
        if (flags == 0)
            break;
        SwfButtonRecord r;
        r.states = flags & 0x0F;
        r.characterId = in.u16();
        r.depth = in.u16();
        r.matrix = readMatrix(in);
        if (two) {
            r.cxform = readCxform(in, true);
            if (flags & 0x10)
                cx.problem("button record filter lists are not read");
            if (flags & 0x20)
                in.skip(1);
        }
        b.records.push_back(r);
    }
    // The older tag has one unconditional action list right after the records; it is stored with
    // conditions 0.
    if (!two) {
        b.actions.push_back({ 0, readActions(in) });
        return b;
    }
    if (actionOffset == 0)
        return b;
    // ActionOffset counts from its own field, which is 2 bytes long, hence the + 2: records of 20
    // bytes, zero terminator included, need an offset of 22. The value is only checked; reading
    // goes on from the current position.
    if (in.pos() - recordsStart + 2 != actionOffset)
        cx.problem("ActionOffset " + std::to_string(actionOffset) + " does not point after the records");
    for (;;) {
        size_t start = in.pos();
        uint16_t size = in.u16();
        SwfButtonCondAction c;
        // Read as a bit field, not with u16: SWF integers are little-endian while bit fields run
        // from the high bit down, so u16 would swap the two bytes.
        c.conditions = uint16_t(in.ub(16));
        c.actions = readActions(in);
        b.actions.push_back(std::move(c));
        // A size of 0 marks the last entry, not an empty one, so it is tested after the entry has
        // been read and stored. Other sizes cover the entry including the size field itself, which
        // is why `start` is taken before it.
        if (size == 0)
            break;
        if (in.pos() - start != size)
            cx.problem("CondActionSize " + std::to_string(size) + " does not match its record");
    }
    return b;
}

// Glyph shapes of a font; `offsets` holds one more entry than there are
// glyphs, each relative to `tableStart`.
std::vector<SwfShape> readGlyphs(
    std::span<const uint8_t> body, size_t tableStart, const std::vector<size_t>& offsets, uint16_t code)
{
    std::vector<SwfShape> out;
    for (size_t i = 0; i + 1 < offsets.size(); ++i) {
        size_t from = tableStart + offsets[i], to = tableStart + offsets[i + 1];
        // Both tests are needed before subspan: the first keeps `to - from` from wrapping around,
        // the second keeps the range inside the body.
        if (from > to || to > body.size())
            throw SwfBitsError("glyph offset outside the tag");
        // A reader of its own for each glyph limits it to its range, whatever its records say. The
        // shape gets records only; glyphs have no id, bounds or styles here.
        SwfBits glyph(body.subspan(from, to - from));
        SwfShape shape;
        readShapeRecords(glyph, code, shape);
        out.push_back(std::move(shape));
    }
    return out;
}

SwfFont readFont2(SwfBits& in, std::span<const uint8_t> body, const Context& cx)
{
    SwfFont f;
    f.id = in.u16();
    f.flags = in.u8();
    in.u8(); // language
    auto name = in.bytes(in.u8());
    f.name.assign(name.begin(), name.end());
    f.glyphCount = in.u16();
    bool wideOffsets = f.flags & 0x08, wideCodes = f.flags & 0x04;
    // Offsets are relative to the start of the offset table itself, so the position is saved
    // before the table is read.
    size_t tableStart = in.pos();
    // A font without glyphs (a device font) has no offset table and no
    // code-table offset.
    std::vector<size_t> offsets { 0 };
    if (f.glyphCount > 0) {
        offsets.clear();
        // Runs one past the glyph count: the extra entry is the code table's offset, which also
        // marks the end of the last glyph.
        for (unsigned i = 0; i <= f.glyphCount; ++i)
            offsets.push_back(wideOffsets ? in.u32() : in.u16());
    }
    f.glyphs = readGlyphs(body, tableStart, offsets, cx.code);
    // Continues at the code table with a second reader. Without glyphs the only offset is 0, so it
    // starts at tableStart. The min keeps the argument within what subspan allows.
    SwfBits rest(body.subspan(std::min(body.size(), tableStart + offsets[f.glyphCount])));
    for (unsigned i = 0; i < f.glyphCount; ++i)
        f.codes.push_back(wideCodes ? rest.u16() : rest.u8());
    if (f.flags & 0x80) {
        f.ascent = rest.s16();
        f.descent = rest.s16();
        f.leading = rest.s16();
        for (unsigned i = 0; i < f.glyphCount; ++i)
            f.advances.push_back(rest.s16());
        // Glyph bounds are read only to get past them; each has its own bit width, so they cannot
        // be skipped by a fixed size.
        for (unsigned i = 0; i < f.glyphCount; ++i)
            (void)readRect(rest);
        // Kerning entries are two character codes and a 16-bit adjustment: 6 bytes with wide
        // codes, 4 with narrow ones.
        rest.skip(size_t(rest.u16()) * (wideCodes ? 6 : 4));
    }
    if (!rest.atEnd())
        cx.problem(std::to_string(rest.remaining()) + " bytes left after the font");
    // The glyphs and tables were read through other readers, so `in` still stands behind the
    // offset table. Draining it stops decodeSwfTag from reporting those bytes as left over; the
    // check above covers the real remainder.
    in.rest();
    return f;
}

SwfText readText(SwfBits& in, const Context& cx)
{
    SwfText t;
    t.id = in.u16();
    t.bounds = readRect(in);
    t.matrix = readMatrix(in);
    unsigned glyphBits = in.u8(), advanceBits = in.u8();
    for (;;) {
        uint8_t flags = in.u8();
        if (flags == 0)
            break;
        SwfTextRecord r;
        if (flags & 8)
            r.fontId = in.u16();
        if (flags & 4)
            r.color = readRgb(in, cx.code == swfcode::DefineText2);
        if (flags & 1)
            r.xOffset = in.s16();
        if (flags & 2)
            r.yOffset = in.s16();
        // Depends on the same flag as the font id, but the colour and both offsets lie between
        // them, so the two tests cannot be merged.
        if (flags & 8)
            r.height = in.u16();
        unsigned n = in.u8();
        for (unsigned i = 0; i < n; ++i) {
            // Read before the call so that the index surely comes ahead of the advance.
            uint32_t index = in.ub(glyphBits);
            r.glyphs.emplace_back(index, in.sb(advanceBits));
        }
        in.align();
        t.records.push_back(std::move(r));
    }
    return t;
}

SwfEditText readEditText(SwfBits& in)
{
    SwfEditText e;
    e.id = in.u16();
    e.bounds = readRect(in);
    // A bit field like the button conditions: the first byte becomes the high one, which the masks
    // below rely on.
    e.flags = uint16_t(in.ub(16));
    if (e.flags & 0x0100)
        e.fontId = in.u16();
    // Not kept, but it must be consumed for the following fields to line up.
    if (e.flags & 0x0080)
        (void)in.string();
    if (e.flags & 0x0100)
        e.fontHeight = in.u16();
    if (e.flags & 0x0400)
        e.color = readRgb(in, true);
    if (e.flags & 0x0200)
        e.maxLength = in.u16();
    if (e.flags & 0x0020) {
        e.align = in.u8();
        e.leftMargin = in.u16();
        e.rightMargin = in.u16();
        e.indent = in.u16();
        e.leading = in.s16();
    }
    // Present without any flag, even when empty, and ahead of the optional initial text.
    e.variableName = in.string();
    if (e.flags & 0x8000)
        e.initialText = in.string();
    return e;
}

// Picks the layout by tag code. Each case should use up `in`, because decodeSwfTag reports what
// remains; cases that ignore data drain it with rest(). `body` is passed as well for the fonts,
// whose offsets need access by position.
SwfTagBody decodeFields(SwfBits& in, std::span<const uint8_t> body, const Context& cx)
{
    switch (cx.code) {
    case swfcode::PlaceObject: {
        SwfPlace p;
        p.characterId = in.u16();
        p.depth = in.u16();
        p.matrix = readMatrix(in);
        // No flag announces the colour transform in this tag; it is there if bytes remain.
        if (!in.atEnd())
            p.cxform = readCxform(in, false);
        return p;
    }
    case swfcode::PlaceObject2: {
        SwfPlace p;
        p.version = 2;
        p.flags = in.u8();
        p.move = p.flags & 1;
        p.depth = in.u16();
        if (p.flags & 0x02)
            p.characterId = in.u16();
        if (p.flags & 0x04)
            p.matrix = readMatrix(in);
        if (p.flags & 0x08)
            p.cxform = readCxform(in, true);
        if (p.flags & 0x10)
            p.ratio = in.u16();
        if (p.flags & 0x20)
            p.name = in.string();
        if (p.flags & 0x40)
            p.clipDepth = in.u16();
        // Clip actions are noted but not decoded. They come last, so draining the reader is
        // enough.
        if ((p.hasClipActions = p.flags & 0x80))
            in.rest();
        return p;
    }
    case swfcode::RemoveObject: {
        SwfRemove r;
        r.characterId = in.u16();
        r.depth = in.u16();
        return r;
    }
    case swfcode::RemoveObject2:
        // This tag names only a depth, so the character id stays empty.
        return SwfRemove { in.u16(), std::nullopt };
    case swfcode::SetBackgroundColor:
        return SwfBackground { readRgb(in, false) };
    case swfcode::DoAction:
        return SwfDoAction { readActions(in) };
    case swfcode::FrameLabel: {
        SwfFrameLabel l;
        l.name = in.string();
        if (!in.atEnd())
            l.namedAnchor = in.u8() == 1;
        return l;
    }
    case swfcode::ExportAssets: {
        SwfExport e;
        for (unsigned n = in.u16(); n > 0; --n) {
            uint16_t id = in.u16();
            e.assets.emplace_back(id, in.string());
        }
        return e;
    }
    case swfcode::StartSound: {
        SwfStartSound s;
        s.soundId = in.u16();
        s.info = readSoundInfo(in);
        return s;
    }
    case swfcode::DefineShape:
    case swfcode::DefineShape2:
    case swfcode::DefineShape3:
        return readShape(in, cx.code);
    case swfcode::DefineBits:
    case swfcode::DefineBitsJPEG2: {
        SwfBitmap b;
        b.id = in.u16();
        b.jpeg = copy(in.rest());
        return b;
    }
    case swfcode::DefineBitsJPEG3: {
        SwfBitmap b;
        b.id = in.u16();
        b.jpeg = copy(in.bytes(in.u32()));
        // The pixel size is inside the JPEG data, which is not parsed here, so no expected size
        // can be given.
        inflateInto(in.rest(), 0, b.alpha, cx);
        return b;
    }
    case swfcode::DefineBitsLossless:
    case swfcode::DefineBitsLossless2:
        return readLossless(in, cx);
    case swfcode::DefineButton:
    case swfcode::DefineButton2:
        return readButton(in, cx);
    case swfcode::DefineButtonSound: {
        SwfButtonSound s;
        s.buttonId = in.u16();
        // Four fixed slots. An id of 0 means no sound and has no sound info after it.
        for (int i = 0; i < 4; ++i)
            if ((s.soundId[i] = in.u16()))
                s.info[i] = readSoundInfo(in);
        return s;
    }
    case swfcode::DefineSound: {
        SwfSound s;
        s.id = in.u16();
        s.format = uint8_t(in.ub(4));
        s.rate = uint8_t(in.ub(2));
        s.sixteenBit = in.ub(1);
        s.stereo = in.ub(1);
        s.sampleCount = in.u32();
        s.data = copy(in.rest());
        return s;
    }
    case swfcode::SoundStreamHead:
    case swfcode::SoundStreamHead2: {
        SwfStreamHead h;
        in.ub(4);
        h.playbackRate = uint8_t(in.ub(2));
        h.playbackSixteenBit = in.ub(1);
        h.playbackStereo = in.ub(1);
        h.format = uint8_t(in.ub(4));
        h.rate = uint8_t(in.ub(2));
        h.sixteenBit = in.ub(1);
        h.stereo = in.ub(1);
        h.sampleCount = in.u16();
        if (h.format == 2)
            h.latencySeek = in.s16();
        return h;
    }
    case swfcode::SoundStreamBlock:
        return SwfStreamBlock { copy(in.rest()) };
    case swfcode::DefineFont: {
        SwfFont f;
        f.id = in.u16();
        size_t tableStart = in.pos();
        uint16_t first = in.u16();
        // The glyphs start right after a table of 16-bit offsets, so the first offset is also the
        // table's size in bytes: 20 means 10 glyphs.
        f.glyphCount = first / 2;
        std::vector<size_t> offsets { first };
        for (unsigned i = 1; i < f.glyphCount; ++i)
            offsets.push_back(in.u16());
        // This font has no closing offset in the file; the end of the tag serves as the extra
        // entry readGlyphs needs to bound the last glyph.
        offsets.push_back(body.size() - tableStart);
        f.glyphs = readGlyphs(body, tableStart, offsets, cx.code);
        in.rest();
        return f;
    }
    case swfcode::DefineFont2:
        return readFont2(in, body, cx);
    case swfcode::DefineFontInfo: {
        SwfFontInfo f;
        f.fontId = in.u16();
        auto name = in.bytes(in.u8());
        f.name.assign(name.begin(), name.end());
        f.flags = in.u8() & 0x3F;
        // No count is stored, so codes run to the end of the tag, with bit 0 of the flags choosing
        // their width.
        while (!in.atEnd())
            f.codes.push_back((f.flags & 1) ? in.u16() : in.u8());
        return f;
    }
    case swfcode::DefineText:
    case swfcode::DefineText2:
        return readText(in, cx);
    case swfcode::DefineEditText:
        return readEditText(in);
    case swfcode::DefineSprite: {
        SwfSprite s;
        s.id = in.u16();
        s.frameCount = in.u16();
        // The id and frame count take 4 bytes, so nested tags start at offset + 4 in the file.
        // Their problems go to the same list as those of the outer tags.
        s.tags = readSwfTagList(in.rest(), cx.offset + 4, cx.version, cx.depth + 1, cx.problems);
        return s;
    }
    case swfcode::DefineVideoStream: {
        SwfVideoStream v;
        v.id = in.u16();
        v.frameCount = in.u16();
        v.width = in.u16();
        v.height = in.u16();
        uint8_t flags = in.u8();
        // Bits 1 to 3 are the deblocking value and bit 0 is smoothing: 0x05 gives 2 and true.
        v.deblocking = (flags >> 1) & 7;
        v.smoothing = flags & 1;
        v.codecId = in.u8();
        return v;
    }
    case swfcode::VideoFrame: {
        SwfVideoFrame v;
        v.streamId = in.u16();
        v.frameNumber = in.u16();
        v.data = copy(in.rest());
        return v;
    }
    case swfcode::JPEGTables:
    case swfcode::Protect:
        in.rest();
        return {};
    // Nothing is drained here, so any bytes in these tags are reported as left over.
    case swfcode::End:
    case swfcode::ShowFrame:
        return {};
    default:
        in.rest(); // unknown: code and bytes only
        return {};
    }
}

} // namespace

SwfTagBody decodeSwfTag(uint16_t code, std::span<const uint8_t> body, size_t offset, uint8_t version,
    int depth, std::vector<std::string>& problems)
{
    Context cx { code, offset, version, depth, problems };
    SwfBits in(body);
    try {
        SwfTagBody out = decodeFields(in, body, cx);
        // Catches layouts that read too little; the decoded fields are still returned.
        if (!in.atEnd())
            cx.problem(std::to_string(in.remaining()) + " bytes left after the fields");
        return out;
    } catch (const SwfBitsError& e) {
        // Too little data or an impossible value costs the fields of this tag only: the caller
        // gets an empty body, while problems noted before the throw stay in the list. Exceptions
        // of other types pass through.
        cx.problem(e.what());
        return {};
    }
}

} // namespace kvtest
