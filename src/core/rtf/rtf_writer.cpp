/*
 * Turns an RtfDocument into RTF text in two passes. The first collects the faces and colours in
 * use, because the font and colour tables stand in the header, ahead of the text that refers to
 * them by number. The second writes the paragraphs and keeps the last written character format in
 * one variable, so that a run costs just the control words that differ from it. Both passes must
 * see the same document, since the second looks its faces and colours up in the tables of the
 * first.
 */
#include "core/rtf/rtf_writer.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

constexpr const char* kDefaultFace = "Tahoma";

// Finds the value or appends it, so the list stays free of duplicates and in order of first use.
// That position is the number the value gets in the RTF table. The search is linear, which suits
// short lists.
template <class T> size_t indexOf(std::vector<T>& list, const T& value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        return size_t(it - list.begin());
    list.push_back(value);
    return list.size() - 1;
}

void writeText(std::string& out, std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = utf8Next(text, i);
        // These three characters are RTF syntax and need a backslash to count as text.
        if (cp == '\\' || cp == '{' || cp == '}') {
            out += '\\';
            out += char(cp);
        } else if (cp == '\t') {
            out += "\\tab ";
        } else if (cp == '\n') {
            // A break within a run stays in its paragraph; \par is kept for the paragraph's end.
            out += "\\line ";
        } else if (cp < 0x20) {
            // Other control characters have no place in the text.
        } else if (cp < 0x80) {
            out += char(cp);
        } else if (cp >= 0xA0 && cp <= 0xFF) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\'%02x", unsigned(cp));
            out += buf;
        } else {
            auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(int16_t(uint16_t(u))) + "?"; };
            if (cp >= 0x10000) {
                const uint32_t v = uint32_t(cp) - 0x10000;
                unit(0xD800 + (v >> 10));
                unit(0xDC00 + (v & 0x3FF));
            } else {
                unit(uint32_t(cp));
            }
        }
    }
}

} // namespace

std::string WriteRtf(const RtfDocument& document)
{
    std::vector<std::string> faces;
    std::vector<uint32_t> colours;
    for (const RtfParagraph& p : document.paragraphs)
        for (const RtfRun& run : p.runs) {
            if (!run.format.face.empty())
                indexOf(faces, run.format.face);
            if (run.format.colour)
                indexOf(colours, *run.format.colour);
        }
    // \deff0 in the header names font 0, so the table needs at least one entry.
    if (faces.empty())
        faces.push_back(kDefaultFace);

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    for (size_t i = 0; i < faces.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        writeText(out, faces[i]);
        out += ";}";
    }
    out += "}\r\n";
    if (!colours.empty()) {
        // The empty entry before the first semicolon is number 0, the automatic colour. The
        // collected colours therefore start at 1.
        out += "{\\colortbl ;";
        for (uint32_t c : colours)
            out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue"
                + std::to_string((c >> 16) & 0xFF) + ";";
        out += "}\r\n";
    }
    out += "{\\*\\generator Kelvaro;}\\viewkind4\\uc1";

    // The format as written so far: font 0, 12 points, nothing set.
    RtfCharFormat written;
    written.face = faces.front();
    for (const RtfParagraph& p : document.paragraphs) {
        // \pard resets the paragraph's properties, so left alignment needs no word. It leaves the
        // character format alone, which is why the written format carries over from one paragraph
        // to the next.
        out += "\\pard";
        switch (p.align) {
        case RtfAlign::Centre:
            out += "\\qc";
            break;
        case RtfAlign::Right:
            out += "\\qr";
            break;
        case RtfAlign::Justify:
            out += "\\qj";
            break;
        case RtfAlign::Left:
            break;
        }
        for (const RtfRun& run : p.runs) {
            const RtfCharFormat& f = run.format;
            if (f.face != written.face) {
                // An empty face names no entry of the table.
                auto it = std::find(faces.begin(), faces.end(), f.face);
                // With two faces in the table, a run without a face writes \f2, one past the last
                // entry.
                out += "\\f" + std::to_string(f.face.empty() ? faces.size() : size_t(it - faces.begin()));
            }
            if (f.halfPoints != written.halfPoints)
                out += "\\fs" + std::to_string(f.halfPoints);
            if (f.bold != written.bold)
                out += f.bold ? "\\b" : "\\b0";
            if (f.italic != written.italic)
                out += f.italic ? "\\i" : "\\i0";
            if (f.underline != written.underline)
                out += f.underline ? "\\ul" : "\\ulnone";
            if (f.strike != written.strike)
                out += f.strike ? "\\strike" : "\\strike0";
            if (f.vertical != written.vertical)
                out += f.vertical == RtfVertical::Sub  ? "\\sub"
                    : f.vertical == RtfVertical::Super ? "\\super"
                                                       : "\\nosupersub";
            if (f.colour != written.colour) {
                auto it = f.colour ? std::find(colours.begin(), colours.end(), *f.colour) : colours.end();
                // The + 1 steps over the automatic entry: the second collected colour is \cf2, and
                // a run without a colour goes back to \cf0.
                out += "\\cf" + std::to_string(f.colour ? size_t(it - colours.begin()) + 1 : 0);
            }
            written = f;
            out += ' ';
            writeText(out, run.text);
        }
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace kv
