// Rich text drawn into a note picture: laid out at the rectangle's width,
// only whole lines drawn, nothing outside the rectangle touched.
#include "core/rtf/render_rich_text.h"

#include "core/rtf/rtf_reader.h"
#include "core/rtf/rtf_text_document.h"
#include "core/rtf/rtf_writer.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace kv {
namespace {

void guiApp()
{
    static int argc = 1;
    static char name[] = "kv_core_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
}

std::span<const uint8_t> bytesOf(const std::string& s)
{
    return { reinterpret_cast<const uint8_t*>(s.data()), s.size() };
}

TEST(RenderRichText, WrapsAtTheWidthAndDrawsOnlyWholeLines)
{
    guiApp();
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 "
                            "one two three four five six seven eight nine ten eleven twelve\\par}";
    auto dib = Dib::create(200, 120, 32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            dib->setPixel(x, y, 0xFFFFFFFF);
    const Rect rect { 10, 20, 110, 70 };
    const int fit = RichTextFittingHeight(bytesOf(rtf), rect.width(), rect.height());
    // 12 pt at 96 dpi is 16 pixels: about 19 pixels a line, so two lines fit
    // in 50 and the third is dropped.
    EXPECT_GT(fit, 30);
    EXPECT_LE(fit, 50);
    EXPECT_LT(fit, RichTextFittingHeight(bytesOf(rtf), rect.width(), 1000));

    RenderRichText(*dib, rect, bytesOf(rtf));
    int dark = 0, outside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool changed = dib->pixel(x, y) != 0xFFFFFFFF;
            if (!changed)
                continue;
            if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.top + fit)
                ++dark;
            else
                ++outside;
        }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(outside, 0);

    // No text, no drawing; a rectangle partly outside the bitmap is clipped.
    auto before = Dib::create(200, 120, 32);
    *before = *dib;
    RenderRichText(*dib, rect, {});
    EXPECT_TRUE(*dib == *before);
    RenderRichText(*dib, { 150, 100, 400, 300 }, bytesOf(rtf));
}

TEST(RenderRichText, TextDocumentKeepsTheEditorsFormats)
{
    guiApp();
    const std::string rtf
        = "{\\rtf1{\\fonttbl{\\f0 Tahoma;}{\\f1 Liberation Serif;}}"
          "{\\colortbl ;\\red0\\green0\\blue255;}"
          "\\pard\\qc\\f0\\fs16 small \\b bold\\b0\\par\\pard\\qr\\f1\\fs40\\cf1\\i\\ul big\\line two\\par}";
    const RtfDocument rich = ReadRtf(rtf).document;
    QTextDocument doc;
    FillTextDocument(doc, rich, RtfSizeUnit::Points);
    EXPECT_EQ(RtfFromTextDocument(doc), rich);
    EXPECT_EQ(ReadRtf(WriteRtf(RtfFromTextDocument(doc))).document, rich);
}

} // namespace
} // namespace kv
