#include "views/clipboard/object_clipboard.h"

#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_rect.h"
#include "objects/s_rect_bar.h"
#include "objects/s_text.h"
#include "objects/shap_list.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/clipboard/pasted_picture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace {

std::unique_ptr<kv::SRect> rect(int32_t start, int32_t end, int x1, int y1, int x2, int y2)
{
    auto r = std::make_unique<kv::SRect>(start, end);
    r->x1 = x1;
    r->y1 = y1;
    r->x2 = x2;
    r->y2 = y2;
    return r;
}

TEST(ObjectClipboard, RoundTripKeepsOrderKindsAndFields)
{
    auto bottom = rect(10500, 13000, 5, 6, 50, 60);
    auto top = std::make_unique<kv::SText>(11000, 11700);
    top->text = "Pasted words";
    top->x1 = 1;
    top->x2 = 100;
    const auto bytes = kv::EncodeObjectClipboard(10000, { bottom.get(), top.get() });

    kv::ClipboardObjects read = kv::DecodeObjectClipboard(bytes);
    ASSERT_TRUE(read.error.empty());
    EXPECT_FALSE(read.endedEarly);
    EXPECT_EQ(read.projectStart, 10000u);
    ASSERT_EQ(read.objects.size(), 2u);
    EXPECT_EQ(read.objects[0]->type, kv::SHAP_RECT);
    EXPECT_EQ(read.objects[0]->x2, 50);
    EXPECT_EQ(read.objects[0]->startTime, 10500);
    ASSERT_EQ(read.objects[1]->type, kv::SHAP_TEXT);
    EXPECT_EQ(static_cast<kv::SText&>(*read.objects[1]).text, "Pasted words");
    // Writing what was read gives the same bytes again.
    EXPECT_EQ(kv::EncodeObjectClipboard(10000, { read.objects[0].get(), read.objects[1].get() }), bytes);
}

TEST(ObjectClipboard, PlacingKeepsEveryTimeSpanAndOffsetsByTen)
{
    auto r = rect(10500, 13000, 5, 6, 50, 60);
    kv::PlacePastedObject(*r, 22000);
    EXPECT_EQ(r->startTime, 22000);
    EXPECT_EQ(r->endTime, 22000 + 2500);
    EXPECT_EQ((std::array { r->x1, r->y1, r->x2, r->y2 }), (std::array { 15, 16, 60, 70 }));

    // A group of a picture and a note from 1.2 s to 5.0 s, a nested group
    // inside: everything moves in time with the group and keeps its span.
    kv::SGroup group(1200, 5000);
    group.AddChild(rect(1200, 5000, 0, 0, 10, 10));
    auto inner = std::make_unique<kv::SGroup>(2000, 4000);
    inner->AddChild(rect(2500, 3000, 0, 0, 10, 10));
    group.AddChild(std::move(inner));
    kv::PlacePastedObject(group, 51000);
    EXPECT_EQ(group.startTime, 51000);
    EXPECT_EQ(group.endTime, 51000 + 3800);
    const kv::Shap& first = *group.children.front();
    EXPECT_EQ((std::array { first.startTime, first.endTime }), (std::array { 51000, 51000 + 3800 }));
    const auto& nested = static_cast<const kv::SGroup&>(*group.children.back());
    EXPECT_EQ((std::array { nested.startTime, nested.endTime }), (std::array { 51800, 53800 }));
    const kv::Shap& deepest = *nested.children.front();
    EXPECT_EQ((std::array { deepest.startTime, deepest.endTime }), (std::array { 52300, 52800 }));
    EXPECT_EQ(deepest.x1, 10) << "the children move with the group";

    // Each paste starts from the clipboard's coordinates: a second paste is
    // 10 pixels off the copied object, not 20 off the first copy.
    auto source = rect(0, 100, 5, 6, 50, 60);
    const auto bytes = kv::EncodeObjectClipboard(0, { source.get() });
    for (int paste = 0; paste < 2; ++paste) {
        auto read = kv::DecodeObjectClipboard(bytes);
        ASSERT_EQ(read.objects.size(), 1u);
        kv::PlacePastedObject(*read.objects[0], 0);
        EXPECT_EQ(read.objects[0]->x1, 15) << paste;
    }
}

TEST(ObjectClipboard, KindsThatAreNotPastedEndTheReadingAndKeepWhatCameBefore)
{
    auto first = rect(0, 100, 1, 1, 2, 2);
    auto bar = std::make_unique<kv::SRectBar>(0, 100);
    auto after = rect(0, 100, 3, 3, 4, 4);
    const auto bytes = kv::EncodeObjectClipboard(0, { first.get(), bar.get(), after.get() });
    auto read = kv::DecodeObjectClipboard(bytes);
    EXPECT_TRUE(read.error.empty());
    EXPECT_TRUE(read.endedEarly);
    ASSERT_EQ(read.objects.size(), 1u);
    EXPECT_EQ(read.objects[0]->x1, 1);
}

TEST(ObjectClipboard, DamagedPayloadsAreRefusedWhole)
{
    auto a = rect(0, 100, 1, 1, 2, 2);
    auto b = std::make_unique<kv::SText>(0, 100);
    b->text = "a text long enough to be cut in the middle";
    const auto good = kv::EncodeObjectClipboard(7, { a.get(), b.get() });
    // Every cut-off payload: nothing pasted and a message, never a crash.
    for (size_t n = 0; n < good.size(); ++n) {
        auto read = kv::DecodeObjectClipboard(std::span(good.data(), n));
        EXPECT_TRUE(read.objects.empty()) << n;
        EXPECT_EQ(read.error, kv::DamagedClipboardMessage()) << n;
    }
    // A count far beyond the bytes, and a negative one.
    for (int32_t count : { 0x7FFFFFFF, -1 }) {
        auto bad = good;
        std::memcpy(bad.data() + 4, &count, 4);
        auto read = kv::DecodeObjectClipboard(bad);
        EXPECT_TRUE(read.objects.empty());
        EXPECT_FALSE(read.error.empty());
    }
    // A string length beyond the payload inside the text's record.
    auto bad = good;
    const std::string text = b->text;
    auto at = std::search(bad.begin(), bad.end(), text.begin(), text.end());
    ASSERT_NE(at, bad.end());
    at[-1] = char(0xFE);
    EXPECT_FALSE(kv::DecodeObjectClipboard(bad).error.empty());
}

TEST(ObjectClipboard, PicturesLinkToTheTargetOrLoadFromTheirFile)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    const std::string png = (dir / "Shot.png").string();
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));

    kv::ShapList target;
    struct Case {
        std::string name;
        bool linked;
    };
    const Case cases[] = {
        { png, true }, // loaded from the file and added to the project
        { (dir / "SHOT.PNG").string(), true }, // the project's item: names match without case
        { "/dev/zero", false }, // never read from a device
        { dir.path().string(), false }, // nor from a folder
    };
    for (const Case& c : cases) {
        kv::SImage image(0, 100);
        image.fileName = c.name;
        kv::LinkPastedPictures(image, target);
        EXPECT_EQ(image.item != nullptr, c.linked) << c.name;
    }
    ASSERT_EQ(target.images.size(), 1u);
    // A second paste shares the item the project now has, also inside a group.
    kv::SGroup group(0, 100);
    auto child = std::make_unique<kv::SImage>(0, 100);
    child->fileName = png;
    group.AddChild(std::move(child));
    kv::LinkPastedPictures(group, target);
    EXPECT_EQ(static_cast<kv::SImage&>(*group.children.front()).item, target.images.front().get());
    EXPECT_EQ(target.images.size(), 1u);
}

TEST(PastedPicture, NamesCountUpFromAThousandAndNeverOverwrite)
{
    kvtest::TempDir dir;
    EXPECT_EQ(kv::FreePastedPictureName(dir.path()), dir / "DIB1000.bmp");
    std::ofstream(dir / "DIB1000.bmp") << "x";
    std::ofstream(dir / "DIB1001.bmp") << "x";
    EXPECT_EQ(kv::FreePastedPictureName(dir.path()), dir / "DIB1002.bmp");
}

} // namespace
