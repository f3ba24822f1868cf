// What the mouse pages put into a project reaches its exported movie: a
// pointer picture chosen from the shipped library replaces the recorded
// pointer, and the sounds of a shipped scheme play on the clicks and key
// presses (ffmpeg decodes them, and each matches its source).
#include "core/document/glimpser.h"
#include "dialogs/mouse_sheet/pointer_page_model.h"
#include "dialogs/mouse_sheet/sound_page_model.h"
#include "export/export_job.h"
#include "objects/document_objects_impl.h"
#include "objects/shap_kind_registry.h"
#include "support/disk_audio.h"
#include "support/fake_app_services.h"
#include "support/kvr_fixture_files.h"
#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using namespace kv;
namespace fs = std::filesystem;

constexpr int kRate = 22050;

std::vector<int16_t> DecodeToMono(
    const fs::path& input, const fs::path& raw, const std::vector<std::string>& map)
{
    return kvtest::decodeToMono(input, raw, map, kRate);
}

// The best normalised correlation of the source against the decoded sound,
// over every shift of the source inside it (the encoder's delay included).
double Match(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded)
{
    double best = 0;
    double sourceEnergy = 0;
    for (int16_t s : source)
        sourceEnergy += double(s) * s;
    for (size_t shift = 0; shift + source.size() <= decoded.size(); ++shift) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < source.size(); ++i) {
            dot += double(source[i]) * decoded[shift + i];
            energy += double(decoded[shift + i]) * decoded[shift + i];
        }
        if (energy > 0 && sourceEnergy > 0)
            best = std::max(best, dot / std::sqrt(energy * sourceEnergy));
    }
    return best;
}

class MouseChoicesInMovie : public ::testing::Test {
protected:
    static DocumentObjectsFactory InstallObjects()
    {
        RegisterBuiltinShapKinds();
        DocumentObjectsFactory previous = setDocumentObjectsFactory({});
        installProjectObjects();
        return previous;
    }
    ~MouseChoicesInMovie() override
    {
        PointerLibrary().Clear();
        setDocumentObjectsFactory(m_previous);
    }

    DocumentObjectsFactory m_previous = InstallObjects();
    kvtest::FakeAppServices app; // the build's program folder
    kvtest::ScopedAppServices appScope { app };
    kvtest::TempDir dir;
};

TEST_F(MouseChoicesInMovie, TheChosenPointerAndSchemeSoundsAreInTheExportedMovie)
{
    const fs::path program = app.GetProgramFolder();
    ASSERT_TRUE(fs::exists(program / "mouse" / "arrow.dat")) << "the build's data is missing";
    glimpser doc;
    ASSERT_TRUE(doc.load(kvtest::fixtureDir() / "v21.kvr"));
    doc.folder = (dir / "clicks").string();
    doc.name = "clicks";
    fs::create_directories(doc.folder);
    // Every fourth sample a click, and every fourth, two later, a key press.
    int i = 0;
    for (mouse_item& s : doc.track.samples) {
        const int k = i++ % 4;
        s.kind = uint8_t(k == 1 ? SAMPLE_CLICK : k == 3 ? SAMPLE_KEY : SAMPLE_MOVE);
    }

    // Pointers page: every recorded shape becomes the red cross-hair.
    LoadPointerLibrary();
    PointerPageModel pointers(&doc, PointerLibrary());
    int cross = -1;
    for (size_t e = 0; e < PointerLibrary().entries.size(); ++e)
        if (PointerLibrary().entries[e]->name == "crosshair_red.png")
            cross = int(e);
    ASSERT_GE(cross, 0);
    pointers.SelectLibrary(cross);
    for (int c = 0; c < pointers.cursorCount(); ++c) {
        pointers.SelectCursor(c);
        pointers.Replace();
    }
    ASSERT_TRUE(pointers.Ok());

    // Sound page: the "Bright" scheme.
    SoundPageModel sounds(&doc, program / "sound", { program / "sound", app.GetDataFolder() / "sound" });
    int bright = -1;
    for (size_t s = 0; s < sounds.schemes().size(); ++s)
        if (sounds.schemes()[s].name == "Bright")
            bright = int(s);
    ASSERT_GE(bright, 0);
    sounds.ChooseScheme(bright);
    ASSERT_TRUE(sounds.Ok());
    ASSERT_EQ(doc.track.click_sound, "click_bright.wav");
    ASSERT_EQ(doc.track.key_sound, "key_type.wav");

    WorkerJob job;
    job.project = &doc;
    job.options.outputPath = dir / "clicks.swf";
    const ExportResult result = ExportSwf(job);
    ASSERT_TRUE(result.ok()) << result.error;

    // The pointer: the cross-hair's picture, red down its middle.
    const kvtest::SwfFile file = kvtest::readSwfFile(job.options.outputPath.string());
    ASSERT_TRUE(file.ok());
    bool crossInMovie = false;
    for (const kvtest::SwfBitmap* b : file.all<kvtest::SwfBitmap>()) {
        if (b->format != 5 || b->width != 32 || b->height != 32 || b->pixels.size() < 32 * 32 * 4)
            continue;
        const uint8_t* argb = &b->pixels[(10 * 32 + 16) * 4];
        crossInMovie |= argb[0] > 200 && argb[1] > 200 && argb[2] < 60 && argb[3] < 60;
    }
    EXPECT_TRUE(crossInMovie) << "no picture of the chosen pointer in the movie";

    // The sounds: each of the scheme's two sounds is one of the movie's
    // audio streams.
    const kvtest::ProcessResult probe = kvtest::runProcess({ "ffprobe", "-v", "error", "-select_streams", "a",
        "-show_entries", "stream=index", "-of", "csv=p=0", job.options.outputPath.string() });
    ASSERT_TRUE(probe.ok()) << probe.err;
    std::vector<std::vector<int16_t>> streams;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            streams.push_back(DecodeToMono(job.options.outputPath, dir / "stream.raw",
                { "-map", "0:a:" + std::to_string(streams.size()) }));
    ASSERT_GE(streams.size(), 2u);
    for (const char* name : { "click_bright.wav", "key_type.wav" }) {
        const std::vector<int16_t> source = DecodeToMono(program / "sound" / name, dir / "source.raw", {});
        ASSERT_FALSE(source.empty());
        double best = 0;
        for (const auto& stream : streams)
            best = std::max(best, Match(source, stream));
        EXPECT_GT(best, 0.9) << name;
    }
}

} // namespace
