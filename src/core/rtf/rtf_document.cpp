/*
 * Flattens the paragraphs and runs to plain text and tests whether they hold any.
 */
#include "core/rtf/rtf_document.h"

namespace kv {

std::string RtfDocument::plainText() const
{
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i)
            out += '\n';
        for (const RtfRun& run : paragraphs[i].runs)
            out += run.text;
    }
    return out;
}

// Paragraphs without text count as empty, although plainText() gives "\n" for two of them.
bool RtfDocument::empty() const
{
    for (const RtfParagraph& p : paragraphs)
        for (const RtfRun& run : p.runs)
            if (!run.text.empty())
                return false;
    return true;
}

} // namespace kv
