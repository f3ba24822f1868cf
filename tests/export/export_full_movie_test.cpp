// A project recorded by the recording engine on a private X screen, with the
// microphone (SDL's disk driver plays a marked tone into it), pointer moves
// and a click, gets a picture, a note, a colourful note on a skin, a button
// that opens a link, two sound objects and click sounds, and goes through the
// whole SWF export. In the browser player each object shows only within its
// times, the button opens its link only while it shows, and the pointer
// stands where the recording saw it; the event sounds start on their frames;
// ffmpeg decodes the movie's sound track to the narration, the tone at its
// place.
#include "export/export_job.h"

#include "../capture/headless_recorder.h"
#include "core/imaging/act_palette.h"
#include "core/util/movie_frame.h"
#include "export/pointer_track.h"
#include "export_runs.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_button.h"
#include "objects/s_dim.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "objects/sdim2.h"
#include "objects/skins/dim_manager.h"
#include "platform/atomic_file.h"
#include "platform/tick_clock.h"
#include "support/disk_audio.h"
#include "support/fake_app_services.h"
#include "support/run_process.h"
#include "support/scoped_env.h"
#include "support/sound_checks.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <span>

// X headers last: their macros clash with the headers above.
#include "../capture/x_drawing_client.h"

namespace {

using namespace std::chrono_literals;
using kv::Point;
using kv::Rect;
namespace fs = std::filesystem;

constexpr Rect kArea { 40, 30, 440, 330 };
constexpr uint32_t kBackground = 0x3070B0;
constexpr int kRate = 22050;
constexpr double kToneAt = 1.5; // seconds into the microphone's input
const Point kMoves[] = { { 120, 100 }, { 260, 180 }, { 380, 280 } };

struct ScopedProjectObjects {
    ScopedProjectObjects()
        : previous(kv::setDocumentObjectsFactory({}))
    {
        kv::installProjectObjects();
    }
    ~ScopedProjectObjects() { kv::setDocumentObjectsFactory(previous); }
    kv::DocumentObjectsFactory previous;
};

// Mono 16-bit samples: silence with a 1 kHz tone of 0.3 s at `at` seconds.
std::vector<int16_t> markedTone(double seconds, double at)
{
    std::vector<int16_t> s(size_t(seconds * kRate), 0);
    for (size_t i = size_t(at * kRate); i < size_t((at + 0.3) * kRate) && i < s.size(); ++i)
        s[i] = int16_t(12000 * std::sin(2 * M_PI * 1000 * double(i) / kRate));
    return s;
}

// The first time (s) at which a 16-bit mono PCM signal is loud.
double onset(const std::vector<int16_t>& s, int rate)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > 3000)
            return double(i) / rate;
    return -1;
}

std::vector<int16_t> decodeToMono(
    const fs::path& input, const fs::path& raw, const std::vector<std::string>& map)
{
    return kvtest::decodeToMono(input, raw, map, kRate);
}

// The bounding box of the pointer style's black outline in a shot, outside
// the places of the objects (their text and outlines are dark too), or an
// empty rectangle.
Rect darkPixels(const QImage& shot, std::span<const Rect> objects)
{
    Rect box { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (std::any_of(objects.begin(), objects.end(), [&](const Rect& r) {
                    return r.contains(Point { x, y });
                }))
                continue;
            const QRgb c = shot.pixel(x, y);
            if (qRed(c) < 50 && qGreen(c) < 50 && qBlue(c) < 50)
                box = { std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                    std::max(box.bottom, y + 1) };
        }
    return box.left == INT32_MAX ? Rect {} : box;
}

// Pixels of the picture object's red in a shot.
int redPixels(const QImage& shot)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            n += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
        }
    return n;
}

// The share of a shot's pixels within `r` (stage pixels) that differ from
// the recording's background: about 1 where an object covers it, 0 where
// none does.
double coveredShare(const QImage& shot, const Rect& r)
{
    int covered = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QRgb c = shot.pixel(x, y);
            covered += std::abs(qRed(c) - int((kBackground >> 16) & 0xFF))
                    + std::abs(qGreen(c) - int((kBackground >> 8) & 0xFF))
                    + std::abs(qBlue(c) - int(kBackground & 0xFF))
                > 30;
        }
    return double(covered) / double(r.width() * r.height());
}

// Where the pointer's tip stands on a movie frame, in the recording's
// pixels, or nothing once the track has ended: each sample shows on its own
// frame; with smoothing it moves on the frames up to the next sample's by
// equal steps toward it (rounded toward zero).
std::optional<Point> pointerOnFrame(
    const std::vector<kv::mouse_item>& samples, uint32_t start, uint32_t frame, bool smooth)
{
    std::optional<Point> at;
    uint32_t lastPlaced = 0; // of the whole track
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint32_t f = i == 0 ? 0 : kv::TimeToFrame(samples[i].time, start, 1.0, 0);
        const Point here { samples[i].x, samples[i].y };
        Point next = here;
        uint32_t n = 1;
        if (smooth && i + 1 < samples.size()) {
            next = { samples[i + 1].x, samples[i + 1].y };
            n = kv::TimeToFrame(samples[i + 1].time, start, 1.0, 0) - f;
        }
        for (uint32_t k = 0; k < n; ++k) {
            if (f + k <= frame)
                at = Point { here.x + (next.x - here.x) * int32_t(k) / int32_t(n),
                    here.y + (next.y - here.y) * int32_t(k) / int32_t(n) };
            lastPlaced = f + k;
        }
    }
    return frame > lastPlaced ? std::nullopt : at;
}

struct Recorded {
    std::unique_ptr<kv::glimpser> project;
    kvtest::RecordingOwnerLog::Sound narration;
    std::vector<std::string> messages;
};

Recorded Record(const std::string& display, const fs::path& folder)
{
    Recorded out;
    kvtest::DrawingClient client(display);
    if (!client.ok())
        return out;
    client.fill(kArea, kBackground);
    kvtest::ScopedEnv xdisplay("DISPLAY", display);
    kvtest::runProcess({ "xdotool", "mousemove", "60", "60" });

    kvtest::HeadlessRecorder recorder(kvtest::x11CaptureServices(display));
    recorder.engine->frameInterval = 100;
    recorder.engine->recordSound = true;
    kv::CaptureRequest request;
    request.mode = kv::CaptureRequest::kArea;
    request.area = kArea;
    request.projectName = "full";
    request.projectFolder = folder.string();
    request.captureType = 1;
    request.notifyWindow = recorder.window();
    if (!recorder.engine->start(request))
        return out;
    const auto setUpEnd = std::chrono::steady_clock::now() + 10s;
    while (recorder.framesSoFar() == 0 && std::chrono::steady_clock::now() < setUpEnd)
        recorder.pump(10ms);
    recorder.pump(1000ms);
    for (size_t i = 0; i < std::size(kMoves); ++i) {
        kvtest::runProcess(
            { "xdotool", "mousemove", std::to_string(kMoves[i].x), std::to_string(kMoves[i].y) });
        if (i == 1)
            kvtest::runProcess({ "xdotool", "click", "1" });
        recorder.pump(1200ms);
    }
    recorder.pump(1500ms);
    const bool stopped = recorder.stopAndWait();
    out.messages = recorder.owner.messages();
    if (!stopped || recorder.owner.sounds().size() != 1)
        return out;
    out.narration = recorder.owner.sounds()[0];
    auto loaded = std::make_unique<kv::glimpser>();
    if (loaded->load(folder / "full.kvr"))
        out.project = std::move(loaded);
    return out;
}

template <class T> T& addObject(kv::glimpser& project, std::unique_ptr<T> object)
{
    T& o = *object;
    kv::projectObjectsOf(project)->Shapes().AddFirst(std::move(object));
    return o;
}

TEST(FullMovieExport, ObjectsSoundsAndThePointerPlayAtTheirTimes)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    static int argc = 1;
    static char name[] = "kv_export_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QApplication(argc, argv); // lives for the whole test program

    kvtest::TempDir dir;
    const std::vector<int16_t> mic = markedTone(30, kToneAt);
    {
        std::vector<uint8_t> raw(mic.size() * 2);
        std::memcpy(raw.data(), mic.data(), raw.size());
        ASSERT_TRUE(kv::WriteFileAtomically(dir / "mic.raw", { std::span<const uint8_t>(raw) }).ok);
    }
    kvtest::DiskAudio audio(dir / "mic.raw", dir / "speaker.raw", -1);
    auto server = kvtest::XvfbServer::start("640x480x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    kvtest::ScopedEnv display("DISPLAY", server->displayName()); // for the input hook library
    kvtest::FakeAppServices appServices;
    kvtest::ScopedAppServices scoped(appServices);
    ScopedProjectObjects objects;
    kv::act_palette_select("windows");

    Recorded recorded = Record(server->displayName(), dir.path());
    ASSERT_TRUE(recorded.project) << ::testing::PrintToString(recorded.messages);
    kv::glimpser& project = *recorded.project;
    const uint32_t start = project.start_time;
    project.control_bar_style = 0;
    project.cursor_style = 1;

    // The recording saw the moves and the click.
    std::vector<kv::mouse_item> samples(project.track.samples.begin(), project.track.samples.end());
    for (const Point& p : kMoves)
        EXPECT_TRUE(std::any_of(samples.begin(), samples.end(),
            [&](const kv::mouse_item& m) { return m.x == p.x && m.y == p.y; }))
            << p.x << "," << p.y;
    ASSERT_TRUE(std::any_of(
        samples.begin(), samples.end(), [](const kv::mouse_item& m) { return m.kind == kv::SAMPLE_CLICK; }));

    // The objects: the narration as the sound track, a picture from 2.0 s to
    // 3.5 s, two sounds and a click sound.
    auto& narration = addObject(project,
        std::make_unique<kv::SSoundA>(int32_t(recorded.narration.start), int32_t(recorded.narration.end)));
    narration.fileName = recorded.narration.file;
    narration.streaming = 1;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "red.png").string())));
    auto& image
        = addObject(project, std::make_unique<kv::SImage>(int32_t(start + 2000), int32_t(start + 3500)));
    image.item = kv::projectObjectsOf(project)->Shapes().GetImageItem((dir / "red.png").string(), true);
    ASSERT_TRUE(image.item);
    image.fileName = image.item->name;
    image.x1 = 300, image.y1 = 60, image.x2 = 380, image.y2 = 120; // 80 × 60 on the screen
    for (auto [file, at] : { std::pair { "beep.wav", 1500 }, { "boop.wav", 3000 } }) {
        kvtest::makeToneWav(dir / file, 22050, 1, 16, 0.3);
        addObject(project,
            std::make_unique<kv::SSoundA>(int32_t(start + uint32_t(at)), int32_t(start + uint32_t(at))))
            .fileName
            = file;
    }
    kvtest::makeToneWav(dir / "click.wav", 44100, 2, 16, 0.1);
    project.track.click_sound = "click.wav";
    project.rebuild_click_sounds();

    // A note, a colourful note and a button that opens a link, each kept off
    // the pointer's way. The note and the button start one frame after the
    // first stop below and go one frame before the last.
    auto& note = addObject(project, std::make_unique<kv::SDim>(int32_t(start + 1100), int32_t(start + 4400)));
    note.x1 = 50, note.y1 = 210, note.x2 = 190, note.y2 = 270;
    note.tipX = 200, note.tipY = 300;
    note.text = "A note";
    note.font = kv::LogFont::pointFont(100, "DejaVu Sans");
    note.fillColor = 0x78F0FFFF;
    kv::LoadNoteSkins();
    auto& colourful
        = addObject(project, std::make_unique<kv::SDim2>(int32_t(start + 1800), int32_t(start + 4200)));
    colourful.x1 = 160, colourful.y1 = 45, colourful.x2 = 280, colourful.y2 = 105;
    colourful.skinName = "bubble.dim";
    colourful.skin = kv::noteSkins().Find(colourful.skinName);
    ASSERT_TRUE(colourful.skin) << "the shipped skins are built into bin/data/dims";
    colourful.arrowSide = kv::ARROW_BOTTOM;
    colourful.arrowPos = 30;
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil DejaVu Sans;}}\\f0\\fs20 Look here\\par}";
    colourful.rtfData.assign(rtf.begin(), rtf.end());
    auto& button
        = addObject(project, std::make_unique<kv::SButton>(int32_t(start + 1100), int32_t(start + 4400)));
    button.x1 = 300, button.y1 = 135, button.x2 = 400, button.y2 = 170;
    button.faceKind = kv::BUTTON_SQUARE;
    button.caption = "Open";
    button.font = kv::LogFont::pointFont(100, "DejaVu Sans");
    button.fillColor = button.overFaceColor = button.downFaceColor = 0x00C000FF;
    {
        auto link = std::make_unique<kv::SEvent>();
        link->kind = kv::EVENT_GETURL;
        link->text1 = "clicked.html";
        link->text3 = "_blank";
        button.actions.events.push_back(std::move(link));
    }

    // Where each object lies on the stage, shrunk by a few pixels for the
    // check that it shows, and the places that the pointer check leaves out
    // (the notes' pointers and arrows included).
    struct Shown {
        const char* name;
        Rect body;
        uint32_t from, to; // ms after the start
    };
    const Shown shown[] = {
        { "picture", { 264, 34, 336, 86 }, 2000, 3500 },
        { "note", { 14, 184, 146, 236 }, 1100, 4400 },
        { "colourful note", { 124, 19, 236, 71 }, 1800, 4200 },
        { "button", { 264, 109, 356, 136 }, 1100, 4400 },
    };
    const Rect objectPlaces[] = { { 5, 175, 170, 280 }, { 115, 10, 245, 125 }, { 255, 100, 365, 145 } };
    const Point buttonCentre { 310, 122 };
    // The event sounds start on the frames of their objects and clicks.
    std::multiset<uint32_t> soundFrames { 15, 30 };
    for (const kv::mouse_item& m : samples)
        if (m.kind == kv::SAMPLE_CLICK)
            soundFrames.insert(kv::TimeToFrame(m.time, start, 1.0, 0));

    // Three movies that stop before, during and after the objects' times. In
    // each the button's place is clicked after the first shot: only while
    // the button shows does the test server see its link asked for.
    struct Check {
        const char* name;
        uint32_t stop; // ms after the start
    };
    const Check checks[] = { { "before", 1000 }, { "during", 2800 }, { "after", 4500 } };
    fs::path lastMovie;
    for (const Check& c : checks) {
        SCOPED_TRACE(c.name);
        project.stop_flags = { start + c.stop };
        kv::WorkerJob job;
        job.project = &project;
        job.options.outputPath = dir / (std::string(c.name) + ".swf");
        job.options.smoothMouseTrack = true; // as the export dialog proposes
        const kv::ExportResult result = kv::ExportSwf(job);
        ASSERT_TRUE(result.ok()) << result.error;
        lastMovie = job.options.outputPath;

        const kvtest::SwfFile file = kvtest::readSwfFile(job.options.outputPath.string());
        ASSERT_TRUE(file.ok());
        const kvtest::SwfParserResult parsed = kvtest::runSwfParser(job.options.outputPath);
        EXPECT_TRUE(parsed.ok) << parsed.error;
        EXPECT_GE(file.tagsWithCode(kvtest::swfcode::DefineSound).size(), 3u) << "two sounds and the click";
        // The sound track starts on the frame of the narration's start.
        const auto frames = file.frames();
        size_t headFrame = frames.size();
        std::multiset<uint32_t> startFrames;
        for (size_t f = 0; f < frames.size(); ++f)
            for (const kvtest::SwfTag* t : frames[f]) {
                if (t->code == kvtest::swfcode::SoundStreamHead)
                    headFrame = f;
                if (t->code == kvtest::swfcode::StartSound)
                    startFrames.insert(uint32_t(f));
            }
        EXPECT_EQ(headFrame, kv::TimeToFrame(recorded.narration.start, start, 1.0, 0));
        EXPECT_EQ(startFrames, soundFrames);

        const kv::Size stage { kArea.width(), kArea.height() };
        const int stopFrame = int(c.stop / 100);
        const int shotAt = stopFrame * 100 + 2500;
        // The link's request reaches the test server well before the last shot.
        const kvtest::SwfPlayResult played = kvtest::playSwf(job.options.outputPath, stage,
            { shotAt, shotAt + 4300 }, { { shotAt + 300, buttonCentre.x, buttonCentre.y } },
            kvtest::keptShots(std::string("full-") + c.name));
        ASSERT_TRUE(played.ok) << played.error;
        const QImage& shot = played.images[0];
        for (const Shown& o : shown) {
            const bool showing = c.stop >= o.from && c.stop <= o.to;
            const double share = coveredShare(shot, o.body);
            EXPECT_TRUE(showing ? share > 0.9 : share < 0.02)
                << o.name << " covers " << share << " of its place, " << played.pngs[0];
        }
        EXPECT_EQ(redPixels(shot) > 80 * 60 * 9 / 10, c.stop >= 2000 && c.stop <= 3500)
            << redPixels(shot) << " red pixels, " << played.pngs[0];
        const bool buttonShows = c.stop >= 1100 && c.stop <= 4400;
        EXPECT_EQ(played.requests,
            buttonShows ? std::vector<std::string> { "/clicked.html" } : std::vector<std::string> {});

        // The pointer stands where the track puts it on the stop frame; after
        // the track's last frame it has gone.
        ASSERT_TRUE(std::none_of(samples.begin(), samples.end(),
            [](const kv::mouse_item& m) { return m.kind == kv::SAMPLE_HIDDEN; }));
        const std::optional<Point> pointer
            = pointerOnFrame(samples, start, uint32_t(stopFrame), job.options.smoothMouseTrack);
        const Rect dark = darkPixels(shot, objectPlaces);
        if (!pointer) {
            EXPECT_TRUE(dark.isEmpty()) << played.pngs[0];
            continue;
        }
        const Point tip { pointer->x - kArea.left, pointer->y - kArea.top };
        EXPECT_NEAR(dark.left, tip.x, 2) << played.pngs[0];
        EXPECT_NEAR(dark.top, tip.y, 2) << played.pngs[0];
    }

    // The sound track: the narration, its tone where the microphone had it.
    // ffmpeg gives the sound track as the first audio stream (its head comes
    // first in the file) and every event sound as one more.
    const std::vector<int16_t> track = decodeToMono(lastMovie, dir / "track.raw", { "-map", "0:a:0" });
    const std::vector<int16_t> narrationPcm
        = decodeToMono(dir / recorded.narration.file, dir / "narration.raw", {});
    ASSERT_GT(narrationPcm.size(), size_t(kRate));
    EXPECT_NEAR(double(track.size()) / kRate, double(narrationPcm.size()) / kRate, 0.1)
        << "track " << track.size() << ", narration " << narrationPcm.size() << " samples";
    const double toneInNarration = onset(narrationPcm, kRate);
    ASSERT_GT(toneInNarration, 0);
    // On the movie's clock the track starts with the frame of the narration's
    // start (checked above); on the project's, the tone is where the
    // narration has it after its start.
    const double toneInProject = int32_t(recorded.narration.start - start) / 1000.0 + toneInNarration;
    const double toneInMovie
        = kv::TimeToFrame(recorded.narration.start, start, 1.0, 0) / 10.0 + onset(track, kRate);
    EXPECT_NEAR(toneInMovie, toneInProject, 0.1)
        << "the tone is at " << toneInNarration << " s of the narration, which starts at "
        << int32_t(recorded.narration.start - start) << " ms";
    // The two sounds and the click sound, each of its source's length (the
    // encoder adds up to a few frames).
    std::vector<double> events;
    for (int i = 1; i <= 3; ++i)
        events.push_back(
            double(decodeToMono(lastMovie, dir / "event.raw", { "-map", "0:a:" + std::to_string(i) }).size())
            / kRate);
    std::sort(events.begin(), events.end());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NEAR(events[0], 0.1, 0.1);
    EXPECT_NEAR(events[1], 0.3, 0.1);
    EXPECT_NEAR(events[2], 0.3, 0.1);
}

} // namespace
