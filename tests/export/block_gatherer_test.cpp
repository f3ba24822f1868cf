#include "export/block_gatherer.h"

#include "core/imaging/act_palette.h"
#include "export/block_packer.h"
#include "export/export_images.h"
#include "export_test_project.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::SyntheticProject;

// A recording of changing blocks of many colours, with copies of some.
std::unique_ptr<SyntheticProject> changingBlocks()
{
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 600; ++i)
        many.push_back((i * 2654435761u) >> 8);
    auto p = std::make_unique<SyntheticProject>(200, 150, many);
    p->addRandomFrames(12, 31);
    for (int n = 0; n < 6; ++n)
        p->addFrame(
            { uint32_t(22 + n) * 100, { { Rect::fromSize(n % 2 ? 30 : 90, 40, 48, 36), uint32_t(n % 3) } } });
    return p;
}

class BlockGathererTest : public ::testing::Test {
protected:
    void SetUp() override { act_palette_select("windows"); }
    kvtest::ScopedTestObjects objects;
};

// Slices as small as one block give, one after another, exactly what one
// pass gives, and the gatherer is finished only after the last.
TEST_F(BlockGathererTest, SlicesAddUpToOnePass)
{
    const auto p = changingBlocks();
    const auto whole = BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH);
    ASSERT_GT(whole.size(), 10u);

    BlockGatherer gatherer(EXPORT_QUALITY_HIGH);
    std::vector<std::vector<uint8_t>> sliced;
    int calls = 0;
    while (!gatherer.Finished()) {
        ASSERT_LT(++calls, 1000) << "no progress";
        auto slice = gatherer.Next(*p->doc, BlockGatherer::Clock::time_point::max(), 1);
        EXPECT_LE(slice.size(), 1u);
        for (auto& block : slice)
            sliced.push_back(std::move(block));
    }
    EXPECT_EQ(sliced, whole);
    EXPECT_GT(calls, int(whole.size()));

    // A time already past still looks at a block each call.
    BlockGatherer late(EXPORT_QUALITY_HIGH);
    EXPECT_EQ(late.Next(*p->doc, BlockGatherer::Clock::time_point::min(), SIZE_MAX).size(), 1u);
}

// Frames removed or added between slices neither break the gathering nor
// keep it from finishing.
TEST_F(BlockGathererTest, TheProjectMayChangeBetweenSlices)
{
    const auto p = changingBlocks();
    BlockGatherer gatherer(EXPORT_QUALITY_HIGH);
    size_t gathered = gatherer.Next(*p->doc, BlockGatherer::Clock::time_point::max(), 1).size();
    p->doc->frames.resize(p->doc->frames.size() / 2);
    while (!gatherer.Finished())
        gathered += gatherer.Next(*p->doc, BlockGatherer::Clock::time_point::max(), 1).size();
    EXPECT_GT(gathered, 1u);

    // Frames added after the end are not looked at again once finished;
    // a new gatherer finds them.
    p->addRandomFrames(3, 5);
    EXPECT_TRUE(gatherer.Finished());
    EXPECT_FALSE(BlockPacker::BlocksToPack(*p->doc, EXPORT_QUALITY_HIGH).empty());
}

} // namespace
} // namespace kv
