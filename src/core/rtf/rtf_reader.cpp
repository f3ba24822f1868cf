/*
 * Parses RTF in one pass into paragraphs of formatted runs. Reader::run() splits the input into
 * braces, control words and characters and passes them to controlWord, controlSymbol and literal.
 * A stack of State values, copied at an opening brace and dropped at the closing one, limits
 * formatting and destinations to their group. Bytes in a code page collect in m_bytes until
 * flushBytes decodes them with the font then in force, so they are flushed before a brace or a
 * formatting word takes effect. After an error, the paragraphs read so far are still returned.
 */
#include "core/rtf/rtf_reader.h"

#include "platform/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <string_view>

namespace kv {

namespace {

// A hundred groups may be open at once; one more brace ends the reading with an error.
constexpr int kMaxDepth = 100;
// Limits the font table and the colour table alike; entries beyond it are dropped.
constexpr size_t kMaxTable = 1000;
constexpr int kMaxHalfPoints = 3276;
// Numbers are clamped to this range before they are narrowed to int.
constexpr int64_t kNumberLimit = 1000000000;

// Where the text of a group goes. Nested groups inherit it, and Skip lasts until its group closes.
enum class Dest : uint8_t { Text, FontTable, ColourTable, Skip };

struct FontEntry {
    std::string name;
    int charset = 0;
};

// What a group inherits and gives back at its closing brace. Font and colour stay as table numbers
// here; resolvedFormat() looks them up when text is appended.
struct State {
    Dest dest = Dest::Text;
    int font = -1; // font number, -1 for the default font
    int colour = 0; // colour table index, 0 automatic
    RtfCharFormat format;
    RtfAlign align = RtfAlign::Left;
    int uc = 1;
};

// Destinations whose content is never text of the document.
constexpr std::array<std::string_view, 34> kSkipped = { "stylesheet", "info", "pict", "object", "header",
    "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst",
    "pntext", "pn", "pnseclvl", "listtable", "listoverridetable", "rsidtbl", "themedata", "xmlnstbl",
    "datastore", "latentstyles", "generator", "bkmkstart", "bkmkend", "nonshppict", "shp", "shpinst",
    "filetbl", "revtbl", "colorschememapping", "txe" };

// Maps a font's charset number to its code page, so 204 gives 1251. Numbers not listed, 0 among
// them, use the document's own code page.
int codePageOfCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return ansiCodePage;
    }
}

// True for a byte that starts a two-byte character in one of the double-byte
// code pages; the byte after it is its second half whatever its value, also
// one below 0x80 (the second byte of "ク" in code page 932 is 'N').
bool isLeadByte(int codePage, uint8_t byte)
{
    switch (codePage) {
    case 932:
        // The gap from 0xA0 to 0xDF holds single-byte characters, the half-width katakana.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

// Code-page bytes to UTF-8; Windows-1252 when the code page is unknown here.
std::string decodeCodePage(const std::string& bytes, int codePage)
{
    if (codePage == 1252 || codePage <= 0)
        return windows1252ToUtf8(bytes);
    if (codePage == 65001 && isValidUtf8(bytes))
        return bytes;
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == iconv_t(-1))
        return windows1252ToUtf8(bytes);
    // Four bytes is the longest UTF-8 character, so this leaves room for one per input byte and
    // some slack.
    std::string out(bytes.size() * 4 + 8, '\0');
    // iconv takes a non-const pointer but does not write to the input.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // On failure iconv leaves both pointers at the byte that stopped it, so the loop marks
        // that byte, steps over it and carries on with the rest.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1))
            break;
        if (outLeft < 4)
            break;
        // A byte the code page cannot map becomes U+FFFD.
        std::memcpy(o, "\xEF\xBF\xBD", 3);
        o += 3, outLeft -= 3;
        ++in, --inLeft;
    }
    iconv_close(cd);
    // Cuts off the part of the buffer that was not filled.
    out.resize(out.size() - outLeft);
    return out;
}

// The state of a single parse. run() moves the result out, so a Reader serves one call, and the
// bytes it views must outlive it.
class Reader {
public:
    explicit Reader(std::string_view bytes)
        : m_text(bytes)
    {
    }

    RtfReadResult run();

private:
    // Keeps the first error; later ones, such as the unclosed groups that follow from it, do not
    // replace it.
    void fail(std::string message)
    {
        if (m_result.ok) {
            m_result.ok = false;
            m_result.error = std::move(message);
        }
    }
    // Needs an open group. The reference does not survive a push or pop of the stack.
    State& state() { return m_stack.back(); }
    void controlWord(std::string_view word, bool hasNumber, int64_t number);
    void controlSymbol(char c);
    void literal(char c);
    void appendText(std::string_view utf8);
    void appendCodePoint(uint32_t cp);
    void flushBytes();
    // A byte of the text in the code page: kept until the text ends. False
    // for a byte below 0x80 that is not the second half of a character, which
    // the caller shows itself.
    bool codePageByte(uint8_t byte);
    void endParagraph();
    int currentCodePage();
    RtfCharFormat resolvedFormat();
    bool skipOne();

    std::string_view m_text;
    size_t m_pos = 0;
    std::vector<State> m_stack;
    RtfReadResult m_result;
    // The paragraph being built, moved into the document when it ends.
    RtfParagraph m_paragraph;
    std::map<int, FontEntry> m_fonts;
    std::vector<std::optional<uint32_t>> m_colours;
    // The font number the table entry sets up, -1 before the first \f in the table.
    int m_fontBeingDefined = -1;
    std::string m_fontName;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an entry with no components, the automatic colour, from an explicit black.
    bool m_colourSet = false;
    int m_defaultFont = 0;
    int m_ansiCodePage = 1252;
    std::string m_bytes; // code-page bytes not decoded yet
    bool m_leadPending = false; // m_bytes ends in the first half of a character
    int m_skip = 0; // characters still to skip after \uN
    // First half of a UTF-16 pair waiting for its second, 0 when there is none.
    uint32_t m_highSurrogate = 0;
    // Set by \* and used up by the control word that follows it.
    bool m_ignorableNext = false;
};

RtfCharFormat Reader::resolvedFormat()
{
    const State& s = state();
    RtfCharFormat f = s.format;
    const int number = s.font >= 0 ? s.font : m_defaultFont;
    // A number missing from the table leaves the face empty.
    auto it = m_fonts.find(number);
    f.face = it != m_fonts.end() ? it->second.name : std::string();
    // Index 0 and indexes past the table give no colour, meaning automatic.
    f.colour
        = s.colour > 0 && size_t(s.colour) < m_colours.size() ? m_colours[size_t(s.colour)] : std::nullopt;
    return f;
}

int Reader::currentCodePage()
{
    // A font's name is in the font's own character set.
    const int number = state().dest == Dest::FontTable && m_fontBeingDefined >= 0 ? m_fontBeingDefined
        : state().font >= 0                                                       ? state().font
                                                                                  : m_defaultFont;
    // A font not in the table counts as charset 0 and so falls back to the document's code page.
    auto it = m_fonts.find(number);
    return codePageOfCharset(it != m_fonts.end() ? it->second.charset : 0, m_ansiCodePage);
}

void Reader::appendText(std::string_view utf8)
{
    if (utf8.empty())
        return;
    State& s = state();
    if (s.dest == Dest::FontTable) {
        // A face name holds no control characters (a tab or a line break
        // among the table's bytes), as none is written back into one.
        for (const char c : utf8)
            if (static_cast<unsigned char>(c) >= 0x20)
                m_fontName += c;
        return;
    }
    if (s.dest != Dest::Text)
        return;
    // Resolved formats are compared, not table numbers, so two font numbers with the same name can
    // share a run.
    RtfCharFormat f = resolvedFormat();
    if (!m_paragraph.runs.empty() && m_paragraph.runs.back().format == f)
        m_paragraph.runs.back().text.append(utf8);
    else
        m_paragraph.runs.push_back({ std::move(f), std::string(utf8) });
}

// Takes one UTF-16 unit and joins surrogate pairs: 0xD83D is held, then 0xDE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600. A second half on its own becomes U+FFFD.
void Reader::appendCodePoint(uint32_t cp)
{
    if (cp >= 0xD800 && cp < 0xDC00) {
        m_highSurrogate = cp;
        return;
    }
    if (cp >= 0xDC00 && cp < 0xE000) {
        if (!m_highSurrogate)
            cp = 0xFFFD;
        else
            cp = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (cp - 0xDC00);
    } else if (m_highSurrogate) {
        // The held first half got no partner, so a replacement character goes in ahead of this
        // one.
        appendText("\xEF\xBF\xBD");
    }
    m_highSurrogate = 0;
    if (cp < 0x20 && cp != '\t')
        return; // control characters are not text
    std::string out;
    appendUtf8(out, char32_t(cp));
    appendText(out);
}

// Decodes the pending bytes as one string, since the two halves of a character may come from
// separate \'hh escapes.
void Reader::flushBytes()
{
    if (m_bytes.empty())
        return;
    const std::string bytes = std::move(m_bytes);
    // A moved-from string has unspecified content, so it is cleared explicitly.
    m_bytes.clear();
    m_leadPending = false;
    appendText(decodeCodePage(bytes, currentCodePage()));
}

// In code page 932, \'83 is stored and sets m_leadPending; a following plain 'N' is then taken as
// the second half, and the pair decodes to "ク".
bool Reader::codePageByte(uint8_t byte)
{
    if (m_leadPending) {
        m_bytes.push_back(char(byte));
        m_leadPending = false;
        return true;
    }
    if (byte < 0x80)
        return false;
    m_bytes.push_back(char(byte));
    // The font is looked up per byte, because the same value can be a lead byte in one code page
    // and a whole character in another.
    m_leadPending = isLeadByte(currentCodePage(), byte);
    return true;
}

void Reader::endParagraph()
{
    // The alignment in force at the end applies to the whole paragraph, wherever in it the word
    // stood.
    m_paragraph.align = state().align;
    m_result.document.paragraphs.push_back(std::move(m_paragraph));
    m_paragraph = {};
}

void Reader::literal(char c)
{
    if (c == ';' && state().dest == Dest::FontTable) {
        // The end of the name may still be undecoded.
        flushBytes();
        if (m_fontBeingDefined >= 0 && m_fonts.size() < kMaxTable)
            m_fonts[m_fontBeingDefined].name = m_fontName;
        m_fontName.clear();
        return;
    }
    if (c == ';' && state().dest == Dest::ColourTable) {
        // An entry without components is stored too, because \cfN counts positions. Red goes in
        // the low byte: red 255, green 128, blue 0 gives 0x0080FF.
        if (m_colours.size() < kMaxTable) {
            if (m_colourSet)
                m_colours.push_back(uint32_t(m_red) | uint32_t(m_green) << 8 | uint32_t(m_blue) << 16);
            else
                m_colours.push_back(std::nullopt);
        }
        m_red = m_green = m_blue = 0;
        m_colourSet = false;
        return;
    }
    const auto u = uint8_t(c);
    // Asked before the flush, since a plain character may complete a pending pair.
    if (codePageByte(u))
        return;
    // Earlier bytes must reach the text ahead of this character.
    flushBytes();
    if (c == '\t')
        appendText("\t");
    else if (u >= 0x20)
        appendText(std::string_view(&c, 1));
}

void Reader::controlSymbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        // An escaped backslash or brace can be the second half of a character: "表" in code page
        // 932 is 0x95 0x5C, and 0x5C is the backslash.
        if (state().dest != Dest::Skip && codePageByte(uint8_t(c)))
            break;
        flushBytes();
        appendText(std::string_view(&c, 1));
        break;
    case '~':
        flushBytes();
        appendText("\xC2\xA0");
        break;
    case '_':
        flushBytes();
        appendText("\xE2\x80\x91");
        break;
    case '*':
        m_ignorableNext = true;
        // Returns instead of breaking, as the line after the switch would clear the flag again.
        return;
    case '\r':
    case '\n':
        // A backslash before a line break ends the paragraph just as \par does.
        flushBytes();
        if (state().dest == Dest::Text)
            endParagraph();
        break;
    default:
        break; // \- (optional hyphen), \| and the rest: nothing to show
    }
    m_ignorableNext = false;
}

void Reader::controlWord(std::string_view w, bool hasNumber, int64_t n)
{
    State& s = state();
    const bool ignorable = m_ignorableNext;
    m_ignorableNext = false;
    const int value = int(std::clamp<int64_t>(n, -kNumberLimit, kNumberLimit));
    // For switches: \b and \b1 turn bold on, \b0 turns it off.
    const bool on = !hasNumber || n != 0;

    // A destination marked with \* is dropped whole, even one whose name is handled below.
    if (ignorable) {
        s.dest = Dest::Skip;
        return;
    }
    if (std::find(kSkipped.begin(), kSkipped.end(), w) != kSkipped.end()) {
        s.dest = Dest::Skip;
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    if (w == "fonttbl") {
        s.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        s.dest = Dest::ColourTable;
        // A later colour table replaces the earlier one instead of adding to it.
        m_colours.clear();
        return;
    }
    // Unicode characters count in a font's name as in the text.
    if (w == "u" && hasNumber) {
        flushBytes();
        int64_t cp = std::clamp<int64_t>(n, -32768, 65535);
        if (cp < 0)
            cp += 65536;
        appendCodePoint(uint32_t(cp));
        // The characters that follow are a substitute for readers without Unicode and would
        // otherwise show up twice.
        m_skip = s.uc;
        return;
    }
    if (w == "uc") {
        s.uc = std::clamp(value, 0, 10);
        return;
    }
    if (s.dest == Dest::FontTable) {
        // Inside the table \f names the entry being defined; in the text it selects a font.
        if (w == "f") {
            m_fontBeingDefined = value;
            m_fontName.clear();
        } else if (w == "fcharset" && m_fontBeingDefined >= 0 && m_fonts.size() < kMaxTable) {
            // Stored before the name's bytes are decoded, which lets currentCodePage() apply it to
            // the name.
            m_fonts[m_fontBeingDefined].charset = value;
        }
        return;
    }
    if (s.dest == Dest::ColourTable) {
        // Keeps each component within its byte when the three are packed into one value.
        const int c = std::clamp(value, 0, 255);
        if (w == "red")
            m_red = c, m_colourSet = true;
        else if (w == "green")
            m_green = c, m_colourSet = true;
        else if (w == "blue")
            m_blue = c, m_colourSet = true;
        return;
    }
    if (w == "ansicpg") {
        m_ansiCodePage = value;
    } else if (w == "deff") {
        m_defaultFont = value;
    } else if (w == "par") {
        flushBytes();
        endParagraph();
    } else if (w == "line") {
        flushBytes();
        appendText("\n");
    } else if (w == "tab") {
        flushBytes();
        appendText("\t");
    } else if (w == "emdash" || w == "endash" || w == "bullet" || w == "lquote" || w == "rquote"
        || w == "ldblquote" || w == "rdblquote") {
        flushBytes();
        static const std::map<std::string_view, std::string_view> marks { { "emdash", "\xE2\x80\x94" },
            { "endash", "\xE2\x80\x93" }, { "bullet", "\xE2\x80\xA2" }, { "lquote", "\xE2\x80\x98" },
            { "rquote", "\xE2\x80\x99" }, { "ldblquote", "\xE2\x80\x9C" }, { "rdblquote", "\xE2\x80\x9D" } };
        appendText(marks.at(w));
    } else {
        // Formatting: pending bytes belong to the format before it.
        flushBytes();
        // Unknown words pass through this chain without effect. A missing size counts as 24 half
        // points, and a negative colour as 0.
        if (w == "f")
            s.font = value;
        else if (w == "fs")
            s.format.halfPoints = std::clamp(hasNumber ? value : 24, 1, kMaxHalfPoints);
        else if (w == "b")
            s.format.bold = on;
        else if (w == "i")
            s.format.italic = on;
        else if (w == "ul")
            s.format.underline = on;
        else if (w == "ulnone")
            s.format.underline = false;
        else if (w == "strike")
            s.format.strike = on;
        else if (w == "sub")
            s.format.vertical = RtfVertical::Sub;
        else if (w == "super")
            s.format.vertical = RtfVertical::Super;
        else if (w == "nosupersub")
            s.format.vertical = RtfVertical::Normal;
        else if (w == "cf")
            s.colour = std::max(value, 0);
        else if (w == "plain") {
            // \plain resets the character format but leaves the alignment, while \pard resets the
            // alignment alone.
            s.format = {};
            s.font = -1;
            s.colour = 0;
        } else if (w == "pard")
            s.align = RtfAlign::Left;
        else if (w == "ql")
            s.align = RtfAlign::Left;
        else if (w == "qc")
            s.align = RtfAlign::Centre;
        else if (w == "qr")
            s.align = RtfAlign::Right;
        else if (w == "qj")
            s.align = RtfAlign::Justify;
    }
}

// Skips one character after \uN: a literal byte, a \'hh, or one control word
// or symbol. False at a group brace, which ends skipping.
bool Reader::skipOne()
{
    // The caller makes sure that a character is left to read.
    const char c = m_text[m_pos];
    if (c == '{' || c == '}')
        return false;
    if (c != '\\') {
        ++m_pos;
        return true;
    }
    ++m_pos;
    if (m_pos >= m_text.size())
        return true;
    const char d = m_text[m_pos++];
    if (d == '\'') {
        // m_pos is already past the quote, so this steps over the two hex digits, or to the end if
        // fewer remain.
        m_pos = std::min(m_text.size(), m_pos + 2);
    } else if (std::isalpha(uint8_t(d))) {
        // The same shape that run() reads: letters, an optional minus, digits and one closing
        // space. The whole word counts as one character.
        while (m_pos < m_text.size() && std::isalpha(uint8_t(m_text[m_pos])))
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        while (m_pos < m_text.size() && std::isdigit(uint8_t(m_text[m_pos])))
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
    }
    return true;
}

// Gives -1 for a character that is not a hex digit, which makes run() drop the escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

RtfReadResult Reader::run()
{
    size_t start = 0;
    while (start < m_text.size() && std::isspace(uint8_t(m_text[start])))
        ++start;
    // This also ensures that the first character read is '{', so a group is open for every later
    // call to state().
    if (m_text.substr(start, 5) != "{\\rtf") {
        fail("The text is not in RTF.");
        return std::move(m_result);
    }
    m_pos = start;
    bool closed = false;
    // Reading stops when the outermost group closes; anything after it is ignored.
    while (m_pos < m_text.size() && !closed) {
        if (m_skip > 0) {
            if (skipOne()) {
                --m_skip;
                continue;
            }
            m_skip = 0;
        }
        const char c = m_text[m_pos++];
        if (c == '{') {
            flushBytes();
            if (m_stack.size() >= size_t(kMaxDepth)) {
                fail("The RTF text is nested too deeply.");
                break;
            }
            // The conditional makes a separate State first, so growing the stack cannot disturb
            // the value being copied.
            m_stack.push_back(m_stack.empty() ? State {} : m_stack.back());
            m_ignorableNext = false;
            continue;
        }
        if (c == '}') {
            flushBytes();
            // Applies to an entry in a group of its own inside the table, where the enclosing
            // group is the table too.
            if (m_stack.back().dest == Dest::FontTable && m_stack.size() >= 2
                && m_stack[m_stack.size() - 2].dest == Dest::FontTable && !m_fontName.empty()) {
                // An entry closed without its ';'.
                if (m_fontBeingDefined >= 0 && m_fonts.size() < kMaxTable)
                    m_fonts[m_fontBeingDefined].name = m_fontName;
                m_fontName.clear();
            }
            // The last state is about to go, so its alignment is saved for a paragraph that has no
            // closing \par.
            if (m_stack.size() == 1)
                m_paragraph.align = state().align;
            m_stack.pop_back();
            closed = m_stack.empty();
            continue;
        }
        // Raw line breaks merely wrap the source. Pending bytes are kept, so a character split
        // across two lines still joins.
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            literal(c);
            continue;
        }
        if (m_pos >= m_text.size()) {
            fail("The RTF text ends inside a control word.");
            break;
        }
        const char d = m_text[m_pos];
        if (d == '\'') {
            // m_pos is at the quote, so both digits, at m_pos + 1 and m_pos + 2, must lie inside
            // the text.
            if (m_pos + 2 >= m_text.size()) {
                fail("The RTF text ends inside a character escape.");
                break;
            }
            const int hi = hexValue(m_text[m_pos + 1]), lo = hexValue(m_text[m_pos + 2]);
            m_pos += 3;
            if (hi < 0 || lo < 0)
                continue;
            // \'e9 gives 14 * 16 + 9 = 233.
            const char byte = char(hi * 16 + lo);
            if (state().dest == Dest::Skip)
                continue;
            if (!codePageByte(uint8_t(byte))) {
                flushBytes();
                if (uint8_t(byte) >= 0x20 || byte == '\t')
                    appendText(std::string_view(&byte, 1));
            }
            continue;
        }
        if (!std::isalpha(uint8_t(d))) {
            ++m_pos;
            controlSymbol(d);
            continue;
        }
        const size_t wordStart = m_pos;
        while (m_pos < m_text.size() && std::isalpha(uint8_t(m_text[m_pos])))
            ++m_pos;
        // Longer words are cut for comparison, which is harmless as the known ones are all
        // shorter; m_pos has still passed the whole word.
        std::string_view word = m_text.substr(wordStart, std::min<size_t>(m_pos - wordStart, 32));
        bool negative = false, hasNumber = false;
        int64_t number = 0;
        // A minus counts as part of the word only with a digit after it; otherwise it stays in the
        // text.
        if (m_pos < m_text.size() && m_text[m_pos] == '-' && m_pos + 1 < m_text.size()
            && std::isdigit(uint8_t(m_text[m_pos + 1]))) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_text.size() && std::isdigit(uint8_t(m_text[m_pos]))) {
            hasNumber = true;
            // Capping at every digit keeps the multiplication within 64 bits however long the
            // number is.
            number = std::min<int64_t>(number * 10 + (m_text[m_pos] - '0'), kNumberLimit * 10);
            ++m_pos;
        }
        if (negative)
            number = -number;
        // One space belongs to the control word; a second one is text.
        if (m_pos < m_text.size() && m_text[m_pos] == ' ')
            ++m_pos;
        if (word == "bin") {
            // Raw binary data of the given length.
            const size_t skip = size_t(std::max<int64_t>(number, 0));
            // The data may hold braces and backslashes, which would upset the groups if they were
            // parsed.
            m_pos = std::min(m_text.size(), m_pos + skip);
            continue;
        }
        controlWord(word, hasNumber, number);
    }
    // Groups are still open when the input ran out or an error ended the loop, and pending bytes
    // are decoded while their state exists.
    if (!m_stack.empty()) {
        flushBytes();
        if (m_result.ok)
            fail("The RTF text ends before all of its groups are closed.");
    }
    // Text after the last \par forms a final paragraph; a document that ends in \par gets no extra
    // empty one.
    if (!m_paragraph.runs.empty()) {
        m_paragraph.align = m_stack.empty() ? m_paragraph.align : state().align;
        m_result.document.paragraphs.push_back(std::move(m_paragraph));
    }
    // A member is not moved on return by itself, so the move is spelled out.
    return std::move(m_result);
}

} // namespace

RtfReadResult ReadRtf(std::span<const uint8_t> bytes)
{
    return ReadRtf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

RtfReadResult ReadRtf(std::string_view text)
{
    // The Reader views the text just for this call; the result holds its own strings.
    return Reader(text).run();
}

} // namespace kv
