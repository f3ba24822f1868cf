// The sample projects that the build draws into the program folder: each
// sample command opens its project, each project holds what a recording and
// an author put there (frames, a pointer track with clicks, a note, a shape
// and a button with an action) and stays small, and one exports as a movie.
#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "export/export_job.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_button.h"
#include "objects/shap_kind_registry.h"
#include "shell/widgets/main_frame.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace kv {
namespace {

const std::filesystem::path kProgramFolder = std::filesystem::path(KV_BINARY_DIR) / "bin" / "data";

const std::pair<int, const char*> kSamples[] = {
    { 364, "samples/GameMine/GameMine.kvr" },
    { 365, "samples/record/record.kvr" },
    { 366, "samples/Mask/Mask.kvr" },
    { 367, "samples/Alpha/Alpha.kvr" },
};

class SampleProjectsTest : public ::testing::Test {
protected:
    SampleProjectsTest()
    {
        kvtest::widgetTestApp();
        RegisterBuiltinShapKinds();
        installProjectObjects();
    }
    kvtest::FakeAppServices m_services { kProgramFolder };
    kvtest::ScopedAppServices m_installed { m_services };
    kvtest::ScopedProfile m_profile;
};

TEST_F(SampleProjectsTest, EachSampleCommandOpensAProjectWithRecordingPointerAndObjects)
{
    CMainFrame frame;
    for (auto [command, path] : kSamples) {
        SCOPED_TRACE(path);
        EXPECT_LT(std::filesystem::file_size(kProgramFolder / path), 1u << 20) << "a sample stays small";
        frame.OnOpenSample(command);
        EXPECT_TRUE(m_services.boxTexts().empty()) << m_services.boxTexts().front();
        const glimpser* doc = frame.currentDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->file_path(), kProgramFolder / path);
        EXPECT_GE(doc->frames.size(), 4u);
        EXPECT_EQ(doc->frames.front()->rects[0], doc->capture_rect) << "a full first frame";
        EXPECT_TRUE(std::any_of(doc->track.samples.begin(), doc->track.samples.end(),
            [](const mouse_item& m) { return m.kind == SAMPLE_CLICK; }));
        // A few seconds long, the pointer on the frames' clock (the file keeps
        // sample times in steps of 100 ms: denser samples would drift later).
        EXPECT_GT(doc->end_time, doc->start_time + 4000);
        EXPECT_LE(doc->end_time, doc->start_time + 6000);

        std::set<int> kinds;
        bool buttonActs = false;
        for (const auto& object : projectObjectsOf(*doc)->Shapes().objects) {
            kinds.insert(object->type);
            if (const auto* button = dynamic_cast<const SButton*>(object.get()))
                buttonActs = !button->actions.events.empty();
        }
        EXPECT_GE(kinds.size(), 3u) << "a note, a shape and a button";
        EXPECT_TRUE(buttonActs);
    }
}

TEST_F(SampleProjectsTest, ASampleExportsAsAMovie)
{
    glimpser doc;
    ASSERT_TRUE(doc.load(kProgramFolder / kSamples[0].second));
    kvtest::TempDir out;
    WorkerJob job;
    job.project = &doc;
    job.options.outputPath = out / "GameMine.swf";
    job.options.palette = builtin_palette_windows();
    const ExportResult result = ExportSwf(job);
    ASSERT_TRUE(result.ok()) << result.error;
    std::ifstream movie(out / "GameMine.swf", std::ios::binary);
    char head[3] = {};
    movie.read(head, 3);
    EXPECT_TRUE(std::string(head, 3) == "FWS" || std::string(head, 3) == "CWS");
    EXPECT_GT(std::filesystem::file_size(out / "GameMine.swf"), 10000u);
}

} // namespace
} // namespace kv
