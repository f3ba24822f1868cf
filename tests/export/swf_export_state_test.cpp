#include "export/swf_export_state.h"

#include "core/util/swf_callback.h"
#include "export/export_swf_bitmaps.h"
#include "export/screen_video_movie.h"
#include "export_test_project.h"
#include "platform/atomic_file.h"
#include "support/fake_app_services.h"
#include "support/temp_dir.h"
#include "synthetic_export_test.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace kv {
namespace {

// A progress display whose Cancel is pressed once the export has reported
// `cancelAt` positions.
struct CancellingProgress : swf_callback {
    explicit CancellingProgress(int cancelAt)
        : cancelAt(cancelAt)
    {
    }
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int) override { }
    void SetPos(int) override { ++positions; }
    void Done() override { done = true; }
    bool IsCancelled() const override { return positions >= cancelAt; }

    int cancelAt;
    int positions = 0;
    bool done = false;
};

using Driver
    = ExportResult (*)(const std::filesystem::path&, glimpser&, swf_callback*, const SwfBitmapsOptions&);

std::string fileText(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

class SwfExportRunTest : public kvtest::SyntheticExportTest {
protected:
    SwfExportRunTest()
        : SyntheticExportTest(200, 136, kvtest::paletteColours())
    {
        project.addRandomFrames(12, 5);
    }
};

// Both movie drivers: a cancel before or among the recorded frames ends the
// export without touching the movie of last time, a run that is not
// cancelled writes the movie and says it is done, and a missing folder
// fails with its name.
TEST_F(SwfExportRunTest, BothDriversStopOnACancelWriteWhenLetRunAndFailOnAMissingFolder)
{
    const struct {
        const char* name;
        Driver driver;
    } drivers[] = { { "bitmap blocks", &ExportSwfBitmaps }, { "screen video", &ExportSwfVideo } };
    // No play bar and no pointer: the movies hold the recording alone.
    project.doc->control_bar_style = 0;
    project.doc->track.visible = 0;
    const std::filesystem::path out = dir / "movie.swf";
    const std::string previous = "the movie of last time";
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.name);
        for (int cancelAt : { 0, 3 }) {
            SCOPED_TRACE(cancelAt);
            ASSERT_TRUE(WriteFileAtomically(
                out, { std::span(reinterpret_cast<const uint8_t*>(previous.data()), previous.size()) }));
            CancellingProgress progress(cancelAt);
            const ExportResult r = d.driver(out, *project.doc, &progress, {});
            EXPECT_EQ(r.status, ExportStatus::Cancelled);
            EXPECT_FALSE(progress.done);
            EXPECT_EQ(fileText(out), previous);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        }

        CancellingProgress never(1 << 30);
        const ExportResult written = d.driver(out, *project.doc, &never, {});
        ASSERT_TRUE(written.ok()) << written.error;
        EXPECT_TRUE(never.done);
        EXPECT_EQ(fileText(out).substr(0, 3), "FWS");

        const ExportResult missing = d.driver(dir / "no such folder" / "m.swf", *project.doc, nullptr, {});
        EXPECT_EQ(missing.status, ExportStatus::Failed);
        EXPECT_NE(missing.error.find("no such folder"), std::string::npos) << missing.error;
    }
}

} // namespace
} // namespace kv
