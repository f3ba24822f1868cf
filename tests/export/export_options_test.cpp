#include "export/export_options.h"

#include "core/document/glimpser.h"
#include "export/export_job.h"
#include "platform/profile.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ExportSwfOptions, ReadTheStoredValuesWithTheirDefaults)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        ExportSwfOptions want;
    } cases[] = {
        { "nothing stored", {}, { 1, 0, 1, 0, 0, 0, 0 } },
        { "every value", { { "swf_quality", 0 }, { "swf_pal", 6 }, { "swf_smooth", 0 }, { "swf_ver", 1 },
                             { "swf_zip", 1 }, { "swf_top", 1 }, { "swf_auto", 1 } },
            { 0, 6, 0, 1, 1, 1, 1 } },
        { "a compressor above 1 is the standard one", { { "swf_ver", 2 } }, { 1, 0, 1, 0, 0, 0, 0 } },
        { "play bar on top only for exactly 1", { { "swf_top", 2 } }, { 1, 0, 1, 0, 0, 0, 0 } },
        { "an unknown palette is the first", { { "swf_pal", 9 } }, { 1, 0, 1, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::ScopedProfile scoped;
        for (const auto& [key, value] : c.stored)
            scoped.profile().WriteProfileInt("config", key, value);
        const ExportSwfOptions o = ExportSwfOptions::Load(scoped.profile());
        EXPECT_EQ(std::tie(o.quality, o.palette, o.smooth, o.compressor, o.compress, o.playbarTop, o.autoStop),
            std::tie(c.want.quality, c.want.palette, c.want.smooth, c.want.compressor, c.want.compress,
                c.want.playbarTop, c.want.autoStop));
        // What is saved reads back the same.
        kvtest::ScopedProfile other;
        o.Save(other.profile());
        const ExportSwfOptions again = ExportSwfOptions::Load(other.profile());
        EXPECT_EQ(std::tie(again.quality, again.palette, again.compressor, again.playbarTop, again.autoStop),
            std::tie(o.quality, o.palette, o.compressor, o.playbarTop, o.autoStop));
    }
}

TEST(ExportSwfOptions, FillTheJobAndProposeTheMovieBesideTheProject)
{
    glimpser project;
    project.folder = "/home/user/movies";
    project.name = "demo";
    EXPECT_EQ(DefaultSwfPath(project), std::filesystem::path("/home/user/movies/demo.swf"));
    WorkerJob job;
    ApplyExportOptions({ 0, 2, 1, 1, 1, 0, 1 }, job);
    EXPECT_EQ(job.quality, 0);
    EXPECT_EQ(job.video, 1);
    EXPECT_EQ(job.compress, 1);
    EXPECT_EQ(job.auto_stop, 1);
}

} // namespace
} // namespace kv
