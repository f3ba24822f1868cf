// The image and sound dialogs' rules: preview layout and animation, the
// selection at opening, recording names, taking a sound into the project
// folder, and the one-streaming-sound question.
#include "dialogs/image_sound/media_dialog_rules.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

using namespace kvtest::wavefile;

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ReadText(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return { bytes.begin(), bytes.end() };
}

TEST(ImageDialogRules, PreviewLayout)
{
    const Rect area { 10, 20, 210, 120 }; // 200 × 100
    EXPECT_EQ(PreviewPictureRect(area, 400, 100), (Rect { 10, 45, 210, 95 })); // wide: full width
    EXPECT_EQ(PreviewPictureRect(area, 50, 100), (Rect { 85, 20, 135, 120 })); // tall: full height
    EXPECT_EQ(PreviewPictureRect(area, 20, 20), (Rect { 60, 20, 160, 120 })); // small: enlarged
    EXPECT_TRUE(PreviewPictureRect(area, 0, 5).isEmpty());
    EXPECT_EQ(CheckerColourAt(0, 0), 0xFFFFFFu);
    EXPECT_EQ(CheckerColourAt(16, 0), 0xC8C8C8u);
    EXPECT_EQ(CheckerColourAt(17, 31), 0xFFFFFFu);
}

TEST(ImageDialogRules, AnimationAdvancesOncePerTickAfterTheFrameDuration)
{
    // Three frames of delay 5: 60 ms each, checked on every 100 ms tick.
    PreviewAnimationClock clock;
    clock.Restart(1000);
    int changes = 0;
    for (uint32_t t = 1100; t <= 2000; t += 100)
        changes += clock.Tick(t, 3, 60);
    EXPECT_EQ(changes, 10);
    // A still picture never changes; a slow frame waits for its time.
    EXPECT_FALSE(clock.Tick(5000, 1, 0));
    clock.Restart(0);
    EXPECT_FALSE(clock.Tick(100, 2, 150));
    EXPECT_TRUE(clock.Tick(200, 2, 150));
}

TEST(ImageDialogRules, SelectionAtOpening)
{
    const std::vector<std::string> entries { "a.png", "Pics/B.GIF", "c.jpg" };
    EXPECT_EQ(InitialImageSelection(entries, "pics/b.gif", 2), 1);
    EXPECT_EQ(InitialImageSelection(entries, "", 2), 2); // the latest picture
    EXPECT_EQ(InitialImageSelection({}, "a.png", 0), -1);
}

TEST(SoundDialogRules, RecordingsTakeTheFirstFreeNumber)
{
    kvtest::TempDir dir;
    EXPECT_EQ(RecordingPath(dir.path()), dir / "rec0.wav");
    WriteText(dir / "rec0.wav", "x");
    WriteText(dir / "rec2.wav", "x");
    EXPECT_EQ(RecordingPath(dir.path()), dir / "rec1.wav");

    const SoundDialogResult none = FinishSoundDialog("", dir / "rec1.wav");
    EXPECT_EQ(none.recordingName, "");
    const SoundDialogResult made = FinishSoundDialog((dir / "take.wav").string(), dir / "rec2.wav");
    EXPECT_EQ(made.fileName, "take.wav");
    EXPECT_EQ(made.recordingName, "rec2.wav");
}

TEST(SoundDialogRules, ChosenFilesComeIntoTheProjectWithoutOverwriting)
{
    kvtest::TempDir dir;
    const auto project = dir / "project";
    const auto outside = dir / "outside";
    std::filesystem::create_directories(project);
    std::filesystem::create_directories(outside);
    WriteText(outside / "voice.wav", "new voice");
    WriteText(project / "voice.wav", "the project's own voice");
    WriteText(project / "inside.wav", "inside");
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> decoded;
    auto decode = [&](const std::filesystem::path& mp3, const std::filesystem::path& wav) {
        decoded.emplace_back(mp3, wav);
        WriteText(wav, "decoded " + ReadText(mp3));
    };

    // A file of the folder is used where it is.
    EXPECT_EQ(TakeSoundIntoProject(project / "inside.wav", project, decode), project / "inside.wav");
    // A different file of the same name gets the first free name.
    EXPECT_EQ(TakeSoundIntoProject(outside / "voice.wav", project, decode), project / "voice_1.wav");
    EXPECT_EQ(ReadText(project / "voice.wav"), "the project's own voice");
    EXPECT_EQ(ReadText(project / "voice_1.wav"), "new voice");
    // The same file again is not copied twice.
    EXPECT_EQ(TakeSoundIntoProject(outside / "voice.wav", project, decode), project / "voice_1.wav");

    // An MP3 is copied in under its own name and decoded beside it.
    WriteText(outside / "A.MP3", "mp3");
    EXPECT_EQ(TakeSoundIntoProject(outside / "A.MP3", project, decode), project / "A.wav");
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].first, project / "A.MP3");
    EXPECT_TRUE(std::filesystem::exists(outside / "A.MP3"));
    // A decoder that writes nothing leaves the MP3's path.
    WriteText(outside / "B.mp3", "mp3");
    EXPECT_EQ(TakeSoundIntoProject(outside / "B.mp3", project, [](auto&, auto&) {}), project / "B.mp3");

    // The export keeps the MP3 it makes of "<name>.wav" as "<name>.mp3": an
    // MP3 of the project folder is decoded under a name whose MP3 is no
    // file of the folder, least of all the chosen one.
    WriteText(project / "talk.mp3", "the user's own talk");
    WriteText(project / "talk_1.wav", "an older take");
    WriteText(project / "talk_2.mp3", "another talk");
    EXPECT_EQ(TakeSoundIntoProject(project / "talk.mp3", project, decode), project / "talk_3.wav");
    // The same for the copy of an MP3 taken in: an export must not replace it.
    WriteText(outside / "song.mp3", "a song");
    EXPECT_EQ(TakeSoundIntoProject(outside / "song.mp3", project, decode), project / "song_1.wav");
    EXPECT_EQ(ReadText(project / "song.mp3"), "a song");
}

TEST(SoundDialogRules, BrowseReportsFilesItCannotTakeIn)
{
    kvtest::TempDir dir;
    const auto project = dir / "project";
    std::filesystem::create_directories(project);
    const Bytes tone = riff({ chunk("fmt ", fmtBody(1, 1, 8000, 16)), chunk("data", Bytes(1600, 0x40)) });
    WriteBytes(dir / "voice.wav", tone);
    WriteText(dir / "song.mp3", "mp3");
    // Sounds that would only give a silent bar: each is refused with its
    // reason, and nothing is copied into the project.
    WriteBytes(
        dir / "fast.wav", riff({ chunk("fmt ", fmtBody(1, 1, 0xFFFFFFFF, 16)), chunk("data", Bytes(1600)) }));
    WriteBytes(dir / "slow.wav", riff({ chunk("fmt ", fmtBody(1, 1, 1, 16)), chunk("data", Bytes(88000)) }));
    WriteBytes(
        dir / "none.wav", riff({ chunk("fmt ", fmtBody(1, 0, 8000, 16)), chunk("data", Bytes(1600)) }));
    WriteBytes(
        dir / "gsm.wav", riff({ chunk("fmt ", fmtBody(0x31, 1, 8000, 0)), chunk("data", Bytes(1600)) }));
    WriteText(dir / "text.wav", "not a sound");
    const std::pair<const char*, const char*> refused[] = {
        { "fast.wav", "2147483647 Hz" },
        { "slow.wav", "a rate of 1 Hz" },
        { "none.wav", "no channels" },
        { "gsm.wav", "compressed" },
        { "text.wav", "no RIFF/WAVE header" },
    };
    for (const auto& [name, why] : refused) {
        const SoundFileTaken taken = TakeSoundFile(dir / name, project, {});
        EXPECT_TRUE(taken.path.empty()) << name;
        EXPECT_NE(taken.error.find(std::string(name) + ": "), std::string::npos) << taken.error;
        EXPECT_NE(taken.error.find(why), std::string::npos) << taken.error;
        EXPECT_FALSE(std::filesystem::exists(project / name)) << name;
    }
    auto decodeNothing = [](const std::filesystem::path&, const std::filesystem::path&) {};
    auto decode
        = [](const std::filesystem::path&, const std::filesystem::path& wav) { WriteText(wav, "pcm"); };
    struct Case {
        std::filesystem::path chosen, folder;
        bool decodes;
        std::filesystem::path want; // empty: an error is reported
    };
    const Case cases[] = {
        { dir / "voice.wav", project, true, project / "voice.wav" },
        { dir / "song.mp3", project, true, project / "song_1.wav" },
        { dir / "missing.wav", project, true, {} },
        { dir / "voice.wav", dir / "no such folder", true, {} },
        { dir / "song.mp3", dir / "other", false, {} },
    };
    std::filesystem::create_directories(dir / "other");
    for (const Case& c : cases) {
        const SoundFileTaken taken = TakeSoundFile(
            c.chosen, c.folder, c.decodes ? std::function(decode) : std::function(decodeNothing));
        EXPECT_EQ(taken.path, c.want) << c.chosen << " into " << c.folder;
        EXPECT_EQ(taken.error.empty(), !c.want.empty()) << c.chosen << " into " << c.folder;
    }
}

TEST(SoundDialogRules, OnlyOneSoundStreams)
{
    int asked = 0;
    auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    struct Case {
        bool box;
        int flag;
        bool other, yes;
        int wantFlag;
        bool clearOther;
        int questions;
    };
    for (const Case c :
        { Case { true, 0, false, false, 1, false, 0 }, Case { false, 1, true, false, 0, false, 0 },
            Case { true, 0, true, false, 0, false, 1 }, Case { true, 0, true, true, 1, true, 1 } }) {
        asked = 0;
        const StreamingDecision d = DecideStreaming(c.box, c.flag, c.other, answer(c.yes));
        EXPECT_EQ(d.flag, c.wantFlag);
        EXPECT_EQ(d.clearOther, c.clearOther);
        EXPECT_EQ(asked, c.questions);
    }
}

} // namespace
} // namespace kv
