// Text boxes: the record, the dialog round trip, the exported words, and the
// exported movie in the browser player against the editor's picture.
#include "objects/s_text.h"

#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/s_dim.h"
#include "objects/shap_list.h"
#include "objects/text_device.h"
#include "platform/archive.h"
#include "platform/font_engine.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "text_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kv {
namespace {

using kvtest::storeRecord;

using Bytes = std::vector<uint8_t>;

template <class T> std::unique_ptr<T> load(const Bytes& bytes, int version, uint64_t* left = nullptr)
{
    auto object = std::make_unique<T>(0, 0);
    Archive ar = Archive::forReading(bytes);
    object->Serialize(ar, version);
    if (left)
        *left = ar.remaining();
    return object;
}

class TextBoxes : public ::testing::Test {
protected:
    kvtest::ScopedProfile profile;
};

TEST_F(TextBoxes, RecordRoundTripsByteForByte)
{
    SText box(1200, 3400);
    box.text = "Gr\xC3\xBC\xC3\x9F"
               "e\r\n\xE4\xB8\xAD\xE6\x96\x87 \xE2\x82\xAC";
    box.font = LogFont::pointFont(140, "Times New Roman");
    box.font->lfWeight = 700;
    box.font->lfFaceName[30] = 0x5A; // bytes after the terminator are kept
    box.align = 2;
    box.textColor = 0x11223380;
    const Bytes bytes = storeRecord(box);
    uint64_t left = 99;
    const auto read = load<SText>(bytes, 20, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(read->text, box.text);
    EXPECT_EQ(read->font, box.font);
    EXPECT_EQ(read->align, 2);
    EXPECT_EQ(storeRecord(*read), bytes);

    // A clone carries the same record.
    EXPECT_EQ(storeRecord(*box.Clone()), bytes);
}

TEST_F(TextBoxes, OlderRecords)
{
    SText box(0, 1000);
    box.text = "caf\xC3\xA9";
    box.align = 1;
    Bytes bytes = storeRecord(box);

    // Legacy text: Windows-1252 bytes read as UTF-8.
    Bytes legacy = bytes;
    const std::string caf = "caf";
    const auto at = std::search(legacy.begin(), legacy.end(), caf.begin(), caf.end(),
        [](uint8_t a, char b) { return a == uint8_t(b); });
    ASSERT_NE(at, legacy.end());
    const size_t textAt = size_t(at - legacy.begin());
    legacy[textAt - 1] = 4;
    legacy[textAt + 3] = 0xE9;
    legacy.erase(legacy.begin() + ptrdiff_t(textAt) + 4);
    EXPECT_EQ(load<SText>(legacy, 20)->text, "caf\xC3\xA9");

    // Up to version 7 there is no alignment byte: the byte after the font
    // belongs to what follows. Before 7 the box gets the transparent fill.
    Bytes noAlign(bytes.begin(), bytes.end() - 1);
    noAlign.push_back(0x77);
    for (int version : { 6, 7 }) {
        uint64_t left = 0;
        const auto old = load<SText>(noAlign, version, &left);
        EXPECT_EQ(left, 1u);
        EXPECT_EQ(old->align, 0);
        EXPECT_EQ(old->fillColor, version < 7 ? 0xFFFFFF00u : box.fillColor);
        EXPECT_EQ(old->lineColor, version < 7 ? 0u : box.lineColor);
    }
    // A short record is the archive's error.
    const Bytes shortRecord(bytes.begin(), bytes.end() - 20);
    EXPECT_THROW(load<SText>(shortRecord, 20), ArchiveException);
}

// Text boxes and notes go through the project's object list by their kind
// codes and come back the same bytes, non-ASCII text included.
TEST_F(TextBoxes, ObjectListRoundTripsTextBoxesAndNotes)
{
    ShapList list;
    auto box = std::make_unique<SText>(100, 900);
    box->text = "\u00DCber \u65E5\u672C";
    box->x2 = 200, box->y2 = 50;
    list.AddLast(std::move(box));
    auto note = std::make_unique<SDim>(0, 500);
    note->text = "Caf\xC3\xA9\r\nn\xC2\xB0 2";
    note->tipX = -40;
    list.AddLast(std::move(note));
    Archive out = Archive::forWriting();
    list.Serialize(out, 20);
    const Bytes bytes = out.takeBytes();

    ShapList back;
    Archive in = Archive::forReading(bytes);
    back.Serialize(in, 20);
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back.objects.size(), 2u);
    EXPECT_EQ(back.objects.front()->type, SHAP_TEXT);
    EXPECT_EQ(static_cast<SText&>(*back.objects.front()).text, "\u00DCber \u65E5\u672C");
    EXPECT_EQ(back.objects.back()->type, SHAP_DIM);
    EXPECT_EQ(static_cast<SDim&>(*back.objects.back()).tipX, -40);
    Archive again = Archive::forWriting();
    back.Serialize(again, 20);
    EXPECT_EQ(again.takeBytes(), bytes);
    for (auto* l : { &list, &back })
        for (auto& o : l->objects)
            o->ReleaseResources();
}

// The editor scales the font with the zoom; a font from a damaged record
// draws without trouble.
TEST_F(TextBoxes, DrawsWithTheFontScaledByTheZoom)
{
    SText box(0, 1000);
    box.x1 = 10, box.y1 = 10, box.x2 = 150, box.y2 = 60;
    box.text = "Hg";
    box.font = LogFont::pointFont(120, "Arial");
    const QRgb white = qRgb(255, 255, 255);
    const Rect at100 = kvtest::InkBox(kvtest::EditorPicture(box, { 400, 200 }), { 0, 0, 400, 200 }, white);
    const Rect at200
        = kvtest::InkBox(kvtest::EditorPicture(box, { 400, 200 }, 200), { 0, 0, 400, 200 }, white);
    EXPECT_NEAR(at200.height(), 2 * at100.height(), 2);
    EXPECT_NEAR(at200.width(), 2 * at100.width(), 2);
    EXPECT_NEAR(at200.left, 2 * at100.left, 2);

    box.font->lfHeight = INT32_MIN;
    box.font->lfWidth = INT32_MAX;
    kvtest::EditorPicture(box, { 100, 100 }, 400);
    HFStage stage;
    EXPECT_GE(box.AddToMovie(0, 0, stage, nullptr, 1, 0), 1);
}

class FakeTextDialog : public ObjectDialogs {
public:
    bool RunTextDialog(TextDialogValues& values) override
    {
        seen = values;
        if (!confirm)
            return false;
        values = answer;
        return true;
    }
    bool confirm = true;
    TextDialogValues seen, answer;
};

TEST_F(TextBoxes, EditTakesTheDialogsValuesAndStoresDefaults)
{
    SText box(0, 1000);
    box.text = "old";
    box.textColor = 0x336699FF;
    FakeTextDialog dialog;
    dialog.confirm = false;
    dialog.answer.text = "ignored";
    EXPECT_FALSE(box.Edit(dialog));
    EXPECT_EQ(dialog.seen.textColour, 0x336699u);
    EXPECT_EQ(dialog.seen.text, "old");
    EXPECT_EQ(box.text, "old");
    EXPECT_EQ(GetObjectProfileInt("text", "_ag", -5), -5); // Cancel writes nothing

    dialog.confirm = true;
    dialog.answer.text = "new\r\ntext";
    dialog.answer.textColour = 0x0000FF;
    dialog.answer.align = 2;
    dialog.answer.font = LogFont::pointFont(200, "Courier New");
    EXPECT_TRUE(box.Edit(dialog));
    EXPECT_EQ(box.text, "new\r\ntext");
    EXPECT_EQ(box.textColor, 0x0000FFFFu);
    EXPECT_EQ(box.align, 2);
    EXPECT_EQ(box.font->faceName(), "Courier New");

    // The next text box starts with the confirmed settings.
    const SText next(0, 0);
    EXPECT_EQ(next.align, 2);
    EXPECT_EQ(next.textColor, 0x0000FFFFu);
    EXPECT_EQ(next.font, box.font);
}

// The tags a stage holds, read back by the tests' reader.
kvtest::SwfFile written(HFStage& stage, const kvtest::TempDir& dir)
{
    const auto path = dir / "text.swf";
    EXPECT_TRUE(stage.WriteMovie(path));
    return kvtest::readSwfFile(path.string());
}

TEST_F(TextBoxes, ExportsOneTextPerWord)
{
    ResetCharacterIds();
    SText box(1000, 2500);
    box.x1 = 300, box.y1 = 100, box.x2 = 10, box.y2 = 200; // corners in any order
    box.text = "one two three four five six seven eight nine ten eleven twelve";
    HFStage stage;
    EXPECT_EQ(box.AddToMovie(0, 0, stage, nullptr, 5, 2), 12);
    EXPECT_GT(box.textScale, 0.2);
    kvtest::TempDir dir;
    const kvtest::SwfFile file = written(stage, dir);
    int fonts = 0, texts = 0;
    std::vector<uint16_t> placed, removed;
    uint32_t frame = 0, placeFrame = 0, removeFrame = 0;
    for (const kvtest::SwfTag& tag : file.tags) {
        fonts += tag.as<kvtest::SwfFont>() != nullptr;
        texts += tag.as<kvtest::SwfText>() != nullptr;
        if (const auto* place = tag.as<kvtest::SwfPlace>()) {
            placed.push_back(place->depth);
            placeFrame = frame;
        }
        if (const auto* remove = tag.as<kvtest::SwfRemove>()) {
            removed.push_back(remove->depth);
            removeFrame = frame;
        }
        frame += tag.code == kvtest::swfcode::ShowFrame;
    }
    EXPECT_EQ(fonts, 1);
    EXPECT_EQ(texts, 12);
    std::vector<uint16_t> depths(12);
    std::iota(depths.begin(), depths.end(), uint16_t(5));
    EXPECT_EQ(placed, depths);
    EXPECT_EQ(removed, depths);
    EXPECT_EQ(placeFrame, 2u + 10);
    EXPECT_EQ(removeFrame, 2u + 25 + 1);

    // The font holds each distinct character once.
    const kvtest::SwfFont* font = nullptr;
    for (const kvtest::SwfTag& tag : file.tags)
        font = font ? font : tag.as<kvtest::SwfFont>();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs.size(), std::string("onetwhrfuivsxgl ").size());
    // Every text's glyphs are in the font, at most 127 to a record, and
    // their advances add up to the text's bounds.
    for (const kvtest::SwfTag& tag : file.tags)
        if (const auto* t = tag.as<kvtest::SwfText>()) {
            int64_t advances = 0;
            for (const kvtest::SwfTextRecord& r : t->records) {
                EXPECT_LE(r.glyphs.size(), 127u);
                for (auto [index, advance] : r.glyphs) {
                    EXPECT_LT(index, font->glyphs.size());
                    advances += advance;
                }
            }
            EXPECT_EQ(advances, t->bounds.xMax);
        }

    // A box of the loading screen shows from frame 0 to the offset + 3.
    SText loading(9000, 9900);
    loading.scene = SCENE_LOADING;
    loading.text = "Loading...";
    loading.x2 = loading.y2 = 100;
    HFStage second;
    EXPECT_EQ(loading.AddToMovie(0, 0, second, nullptr, 1, 4), 1);
    EXPECT_EQ(second.frameCount(), 4u + 3 + 1);
    EXPECT_FALSE(second.GetFrame(0).Tags().empty());

    // An empty text adds nothing and takes one depth.
    SText empty(0, 1000);
    HFStage third;
    EXPECT_EQ(empty.AddToMovie(0, 0, third, nullptr, 1, 0), 1);
    EXPECT_EQ(third.frameCount(), 0u);
}

// Three boxes, left, centred and right-aligned, with wrapped paragraphs and
// non-ASCII text, exported and played in the browser: each box's text lines
// break at the same words and lie where the editor draws them (ink boxes
// within a pixel), and the pictures agree over the box.
TEST_F(TextBoxes, MovieShowsTheTextAsTheEditorDrawsIt)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    ResetCharacterIds();
    const Size stageSize { 480, 360 };
    const char* text = "The quick brown fox jumps over the lazy dog.\r\n\r\n"
                       "\xC3\x89t\xC3\xA9 na\xC3\xAFve caf\xC3\xA9 \xE2\x80\x94 100 \xE2\x82\xAC";
    std::vector<std::unique_ptr<SText>> boxes;
    for (int i = 0; i < 3; ++i) {
        auto box = std::make_unique<SText>(0, 5000);
        box->x1 = 10 + 155 * i;
        box->y1 = 20;
        box->x2 = box->x1 + 145;
        box->y2 = 330;
        box->text = text;
        box->align = uint8_t(i);
        box->font = LogFont::pointFont(120 + 20 * i, "Arial");
        box->textColor = 0x000000FF;
        boxes.push_back(std::move(box));
    }
    HFStage stage;
    stage.width = stageSize.cx * 20;
    stage.height = stageSize.cy * 20;
    stage.rate = 10;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    int depth = 1;
    for (auto& box : boxes)
        depth += box->AddToMovie(0, 0, stage, nullptr, depth, 0);
    kvtest::TempDir dir;
    const auto path = dir / "boxes.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(path);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.tagCounts.at("DefineGlyphFont"), 3);
    EXPECT_EQ(parsed.tagCounts.at("DefineText"), depth - 1);

    const kvtest::SwfPlayResult run = kvtest::playSwf(path, stageSize, { 1000 });
    ASSERT_TRUE(run.ok) << run.error;
    const QImage& movie = run.images.at(0);
    for (auto& box : boxes) {
        SCOPED_TRACE(int(box->align));
        const QImage editor = kvtest::EditorPicture(*box, stageSize);
        const Rect area { box->x1, box->y1, box->x2, box->y2 };
        const int lineHeight = OpenObjectFont(*box->font)->textMetrics().tmHeight;
        const std::vector<Rect> expected = kvtest::InkLines(editor, area, lineHeight, qRgb(255, 255, 255));
        const std::vector<Rect> shown = kvtest::InkAtLines(movie, expected, area, qRgb(255, 255, 255));
        // Nothing shows outside the lines the editor draws.
        EXPECT_EQ(kvtest::InkLines(movie, area, lineHeight, qRgb(255, 255, 255)).size(), expected.size());
        ASSERT_GE(expected.size(), 4u);
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(shown[i].left, expected[i].left, 1);
            EXPECT_NEAR(shown[i].right, expected[i].right, 1);
            EXPECT_NEAR(shown[i].top, expected[i].top, 1);
            EXPECT_NEAR(shown[i].bottom, expected[i].bottom, 1);
        }
        EXPECT_GE(kvtest::Psnr(editor, movie, area), 28.0);
    }
}

} // namespace
} // namespace kv
