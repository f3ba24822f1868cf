// An SWF reader for tests, written from the public SWF file format and sharing
// no code with the program's writer. It never throws on bad input: whatever
// does not fit the format goes into SwfFile::problems and reading goes on
// where it safely can. Tags it knows are decoded into plain structs; every tag
// also keeps its code and raw body bytes.
//
// Units as in the file: coordinates in twips, matrix scale and rotation as raw
// 16.16 fixed point (65536 = 1.0), frame rate as raw 8.8 (256 = 1 fps).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kvtest {

namespace swfcode {
enum : uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineFont2 = 48,
    ExportAssets = 56,
    DefineVideoStream = 60,
    VideoFrame = 61,
};
}

struct SwfRect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool operator==(const SwfRect&) const = default;
};

struct SwfRgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const SwfRgba&) const = default;
};

struct SwfMatrix {
    int32_t scaleX = 65536, scaleY = 65536; // 16.16
    int32_t rotateSkew0 = 0, rotateSkew1 = 0; // 16.16
    int32_t translateX = 0, translateY = 0; // twips
    bool hasScale = false, hasRotate = false;
    bool operator==(const SwfMatrix&) const = default;
};

// Multiplication terms in 8.8 (256 = unchanged), addition terms in colour units.
struct SwfCxform {
    int16_t mult[4] = { 256, 256, 256, 256 }; // r, g, b, a
    int16_t add[4] = { 0, 0, 0, 0 };
    bool hasMult = false, hasAdd = false, withAlpha = false;
    bool operator==(const SwfCxform&) const = default;
};

struct SwfAction {
    uint8_t code = 0;
    std::vector<uint8_t> data; // the payload after the length of codes >= 0x80
};

struct SwfSoundInfo {
    uint8_t flags = 0; // SyncStop 0x20, SyncNoMultiple 0x10, envelope 8, loops 4, out 2, in 1
    uint32_t inPoint = 0, outPoint = 0;
    uint16_t loopCount = 0;
    uint8_t envelopePoints = 0;
};

struct SwfPlace { // PlaceObject and PlaceObject2
    int version = 1;
    uint8_t flags = 0; // PlaceObject2's flag byte as written
    bool move = false;
    uint16_t depth = 0;
    std::optional<uint16_t> characterId;
    std::optional<SwfMatrix> matrix;
    std::optional<SwfCxform> cxform;
    std::optional<uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<uint16_t> clipDepth;
    bool hasClipActions = false;
};

struct SwfRemove { // RemoveObject (with id) and RemoveObject2
    uint16_t depth = 0;
    std::optional<uint16_t> characterId;
};

struct SwfBackground {
    SwfRgba color;
};

struct SwfDoAction {
    std::vector<SwfAction> actions;
};

struct SwfFrameLabel {
    std::string name;
    bool namedAnchor = false;
};

struct SwfExport {
    std::vector<std::pair<uint16_t, std::string>> assets;
};

struct SwfStartSound {
    uint16_t soundId = 0;
    SwfSoundInfo info;
};

struct SwfFillStyle {
    uint8_t type = 0; // 0 solid, 0x10/0x12/0x13 gradients, 0x40..0x43 bitmaps
    SwfRgba color;
    uint16_t bitmapId = 0;
    SwfMatrix matrix; // gradient or bitmap matrix
    std::vector<std::pair<uint8_t, SwfRgba>> gradient; // ratio, colour
};

struct SwfLineStyle {
    uint16_t width = 0; // twips
    SwfRgba color;
};

struct SwfShapeRecord {
    enum Kind { StyleChange, Straight, Curved } kind = StyleChange;
    uint8_t stateFlags = 0; // style change: new styles 16, line 8, fill1 4, fill0 2, move 1
    int32_t moveX = 0, moveY = 0; // absolute move-to of a style change
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    int32_t dx = 0, dy = 0; // straight edge, or anchor delta of a curve
    int32_t controlDx = 0, controlDy = 0;
};

struct SwfShape { // DefineShape, DefineShape2, DefineShape3 and font glyphs
    uint16_t id = 0;
    SwfRect bounds;
    std::vector<SwfFillStyle> fillStyles;
    std::vector<SwfLineStyle> lineStyles;
    std::vector<SwfShapeRecord> records; // without the end record
};

struct SwfBitmap { // DefineBits, DefineBitsJPEG2/3, DefineBitsLossless(2)
    uint16_t id = 0;
    uint8_t format = 0; // lossless: 3 colour-mapped, 4 15-bit, 5 32-bit; JPEG kinds: 0
    uint16_t width = 0, height = 0; // lossless only
    uint16_t colorTableSize = 0; // lossless format 3: entries (the stored byte + 1)
    std::vector<uint8_t> pixels; // lossless: the zlib payload inflated (colour table first)
    std::vector<uint8_t> jpeg; // JPEG kinds: the image data as stored
    std::vector<uint8_t> alpha; // DefineBitsJPEG3: the alpha plane inflated
};

struct SwfButtonRecord {
    uint8_t states = 0; // hit 8, down 4, over 2, up 1
    uint16_t characterId = 0;
    uint16_t depth = 0;
    SwfMatrix matrix;
    std::optional<SwfCxform> cxform; // DefineButton2
};

struct SwfButtonCondAction {
    uint16_t conditions = 0; // IdleToOverDown 0x8000 ... IdleToOverUp 0x0100, key << 1, OverDownToIdle 1
    std::vector<SwfAction> actions;
};

struct SwfButton { // DefineButton and DefineButton2
    uint16_t id = 0;
    bool trackAsMenu = false;
    std::vector<SwfButtonRecord> records;
    std::vector<SwfButtonCondAction> actions; // DefineButton: one entry, conditions 0
};

struct SwfButtonSound {
    uint16_t buttonId = 0;
    uint16_t soundId[4] = {}; // OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp
    SwfSoundInfo info[4];
};

struct SwfSound {
    uint16_t id = 0;
    uint8_t format = 0, rate = 0; // rate 0..3 = 5.5, 11, 22, 44 kHz
    bool sixteenBit = false, stereo = false;
    uint32_t sampleCount = 0;
    std::vector<uint8_t> data;
};

struct SwfStreamHead { // SoundStreamHead and SoundStreamHead2
    uint8_t playbackRate = 0, format = 0, rate = 0;
    bool playbackSixteenBit = false, playbackStereo = false, sixteenBit = false, stereo = false;
    uint16_t sampleCount = 0; // per frame
    int16_t latencySeek = 0; // MP3 only
};

struct SwfStreamBlock {
    std::vector<uint8_t> data;
};

struct SwfFont { // DefineFont and DefineFont2
    uint16_t id = 0;
    uint8_t flags = 0; // DefineFont2's flag byte
    std::string name;
    uint16_t glyphCount = 0;
    std::vector<SwfShape> glyphs; // bounds and styles empty
    std::vector<uint16_t> codes;
    int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<int16_t> advances;
};

struct SwfFontInfo {
    uint16_t fontId = 0;
    std::string name;
    uint8_t flags = 0; // small text 0x20, ShiftJIS 0x10, ANSI 8, italic 4, bold 2, wide codes 1
    std::vector<uint16_t> codes;
};

struct SwfTextRecord {
    std::optional<uint16_t> fontId;
    std::optional<SwfRgba> color;
    std::optional<int16_t> xOffset, yOffset;
    uint16_t height = 0;
    std::vector<std::pair<uint32_t, int32_t>> glyphs; // index, advance
};

struct SwfText { // DefineText and DefineText2
    uint16_t id = 0;
    SwfRect bounds;
    SwfMatrix matrix;
    std::vector<SwfTextRecord> records;
};

struct SwfEditText {
    uint16_t id = 0;
    SwfRect bounds;
    uint16_t flags = 0; // HasText 0x8000 ... HasFont 0x0100, HasFontClass 0x80 ... UseOutlines 1
    uint16_t fontId = 0, fontHeight = 0, maxLength = 0;
    std::optional<SwfRgba> color;
    uint8_t align = 0;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    std::string variableName, initialText;
};

struct SwfVideoStream {
    uint16_t id = 0, frameCount = 0, width = 0, height = 0;
    uint8_t deblocking = 0, codecId = 0;
    bool smoothing = false;
};

struct SwfVideoFrame {
    uint16_t streamId = 0, frameNumber = 0;
    std::vector<uint8_t> data;
};

struct SwfTag;

struct SwfSprite {
    uint16_t id = 0;
    uint16_t frameCount = 0;
    std::vector<SwfTag> tags;
};

using SwfTagBody
    = std::variant<std::monostate, SwfPlace, SwfRemove, SwfBackground, SwfDoAction, SwfFrameLabel, SwfExport,
        SwfStartSound, SwfShape, SwfBitmap, SwfButton, SwfButtonSound, SwfSound, SwfStreamHead,
        SwfStreamBlock, SwfFont, SwfFontInfo, SwfText, SwfEditText, SwfVideoStream, SwfVideoFrame, SwfSprite>;

struct SwfTag {
    uint16_t code = 0;
    bool longHeader = false;
    size_t offset = 0; // of the record header in the uncompressed file
    std::vector<uint8_t> body;
    SwfTagBody decoded; // monostate for tags without fields or not known

    template <class T> const T* as() const { return std::get_if<T>(&decoded); }
};

struct SwfHeader {
    char signature[4] = {}; // "FWS" or "CWS"
    uint8_t version = 0;
    uint32_t fileLength = 0;
    SwfRect frameSize;
    uint16_t frameRate = 0; // 8.8
    uint16_t frameCount = 0;
};

struct SwfFile {
    SwfHeader header;
    std::vector<SwfTag> tags; // top level, End included when present
    std::vector<std::string> problems;
    size_t actualLength = 0; // uncompressed bytes, header included

    bool ok() const { return problems.empty(); }
    double frameRate() const { return header.frameRate / 256.0; }
    // Top-level tags with this code (sprites' own tags are in SwfSprite::tags).
    std::vector<const SwfTag*> tagsWithCode(uint16_t code) const;
    // Tags of each complete frame, in order; the ShowFrame itself is left out,
    // and tags after the last ShowFrame belong to no frame.
    std::vector<std::vector<const SwfTag*>> frames() const;
    // Decoded bodies of one kind in file order, including those inside sprites.
    template <class T> std::vector<const T*> all() const
    {
        std::vector<const T*> out;
        collect(tags, [&](const SwfTag& t) {
            if (const T* p = t.as<T>())
                out.push_back(p);
        });
        return out;
    }
    // The tag that defines a character id, or null.
    const SwfTag* definition(uint16_t id) const;

private:
    template <class F> static void collect(const std::vector<SwfTag>& list, F&& f)
    {
        for (const SwfTag& t : list) {
            f(t);
            if (const SwfSprite* s = t.as<SwfSprite>())
                collect(s->tags, f);
        }
    }
};

SwfFile readSwf(std::span<const uint8_t> bytes);
// Problems include one for a file that cannot be read.
SwfFile readSwfFile(const std::string& path);

// The character id a defining tag gives, if the tag defines one.
std::optional<uint16_t> definedCharacterId(const SwfTag& tag);

} // namespace kvtest
