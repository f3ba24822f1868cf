// The sound dialog: what it opens with for each source, what Browse takes
// into the project folder (an MP3 decoded by our own decoder), play and its
// end on the play thread, the streaming question, a refused recording, and
// what OK gives the sound object.
#include "dialogs/widgets/image_sound/sound_dialog.h"

#include "../image_sound/fake_sound_sink.h"
#include "dialog_shots.h"
#include "dialogs/widgets/message_box.h"
#include "export/sound_preparation.h"
#include "objects/s_sound_a.h"
#include "support/process_events.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <fstream>

namespace kv {
namespace {

using kvtest::control;

// Each test gets its own project folder, a folder outside it, a fake sink in place of real sound
// output and a logged message box. Tests set `answer`, `otherStreams` and `sink` first, then act
// on a CSoundDlg built from Place(), and read the results from the dialog, `messages` and the
// folders.
class SoundDialogTest : public ::testing::Test {
protected:
    SoundDialogTest()
    {
        // Qt needs its application object before the first widget is built, so this comes ahead of
        // any dialog in a test.
        kvtest::widgetTestApp();
        // The path members only name the folders. They have to exist before Write, since an
        // ofstream does not create missing directories.
        std::filesystem::create_directories(project);
        std::filesystem::create_directories(outside);
        // A real message box would wait for a user. This one logs its text and returns `answer` as
        // it stands at that moment, so a test can change the reply between two clicks.
        m_oldBox = SetMessageBoxFunction([this](QWidget*, const std::string& text, unsigned) {
            messages.push_back(text);
            return answer;
        });
    }
    // The installed function holds `this`, so the former one must be back before the fixture is
    // gone.
    ~SoundDialogTest() override { SetMessageBoxFunction(m_oldBox); }

    // The callbacks refer to the fixture's members rather than to copies, so a test can change
    // `otherStreams` after the dialog is built and still have the dialog see it. A dialog must
    // therefore not outlive the fixture.
    SoundDialogPlace Place()
    {
        SoundDialogPlace place;
        place.folder = project;
        place.otherStreams = [this] { return otherStreams; };
        place.clearOtherStreaming = [this] { otherStreams = false; };
        place.sink = [this] { return &sink; };
        return place;
    }
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        // The unnamed stream is closed at the end of this statement, so the text is on disk when
        // Write returns. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << text;
    }
    static bool Enabled(CSoundDlg& dialog, const char* name)
    {
        return control<QWidget>(dialog, name).isEnabled();
    }

    // Must stay declared ahead of `project` and `outside`: members are initialised in order of
    // declaration, and both paths are derived from this one.
    kvtest::TempDir dir;
    std::filesystem::path project = dir / "project";
    std::filesystem::path outside = dir / "outside";
    kvtest::FakeSoundSink sink;
    std::vector<std::string> messages;
    int answer = 7; // IDNO
    bool otherStreams = false;

private:
    MessageBoxFunction m_oldBox;
};

TEST_F(SoundDialogTest, OpensForItsSourceAndEnablesItsControls)
{
    // Takes the first recording name, so both cases below must offer rec1.wav as the next
    // recording path.
    Write(project / "rec0.wav", "an older recording");
    struct Case {
        int hasFile;
        std::vector<const char*> enabled, disabled;
    };
    // The two sources enable opposite sets of controls, except that stopRecording is disabled in
    // both, as no recording is running.
    const Case cases[] = {
        { 1, { "fileName", "browse", "playFile" }, { "record", "playRecording", "setup", "stopRecording" } },
        { 0, { "record", "playRecording", "setup" }, { "fileName", "browse", "playFile", "stopRecording" } },
    };
    for (const Case& c : cases) {
        SoundDialogValues values;
        values.hasFile = c.hasFile;
        // The file names are indexed by the source: [1] is the chosen file, [0] the recording.
        values.fileNames[1] = c.hasFile ? "voice.wav" : "";
        CSoundDlg dialog(values, Place());
        EXPECT_EQ(control<QRadioButton>(dialog, "fileOption").isChecked(), c.hasFile == 1);
        EXPECT_EQ(control<QRadioButton>(dialog, "microphoneOption").isChecked(), c.hasFile == 0);
        EXPECT_EQ(dialog.recordingPath(), project / "rec1.wav");
        // The values hold a bare name, but the edit field shows it with the project folder in
        // front. An empty name stays empty and does not turn into the folder's path.
        EXPECT_EQ(control<QLineEdit>(dialog, "fileName").text().toStdString(),
            c.hasFile ? (project / "voice.wav").string() : "");
        for (const char* name : c.enabled)
            EXPECT_TRUE(Enabled(dialog, name)) << name << " source " << c.hasFile;
        for (const char* name : c.disabled)
            EXPECT_FALSE(Enabled(dialog, name)) << name << " source " << c.hasFile;
        if (c.hasFile == 1) {
            dialog.show();
            kvtest::ExpectNothingCutOff(dialog);
            kvtest::SaveShot(dialog, "sound_dialog");
        }
    }
}

TEST_F(SoundDialogTest, OkGivesTheObjectTheFileOrTheRecording)
{
    SSoundA sound(0, 1000);
    sound.fileName = "voice.wav";
    // Passes the object's request for its dialog on to `run`, which each step below replaces. The
    // same sound goes through all steps, so each one starts from the file name the step before
    // left.
    struct Dialogs : ObjectDialogs {
        std::function<bool(SoundDialogValues&)> run;
        bool RunSoundDialog(SoundDialogValues& values) override { return run(values); }
    } dialogs;

    // Switching to the microphone and OK without a recording leaves no file.
    dialogs.run = [&](SoundDialogValues& values) {
        CSoundDlg dialog(values, Place());
        control<QRadioButton>(dialog, "microphoneOption").click();
        dialog.accept();
        values = dialog.values();
        return true;
    };
    // The object started with voice.wav. Since the microphone is now the source and has no
    // recording, the old name must not survive.
    ASSERT_TRUE(sound.Edit(dialogs));
    EXPECT_EQ(sound.fileName, "");

    // A recording that exists becomes the object's file, without its folder.
    dialogs.run = [&](SoundDialogValues& values) {
        CSoundDlg dialog(values, Place());
        // Written only after the dialog has picked its path: a rec0.wav already there would have
        // moved the path on to rec1.wav. Four bytes are enough, as OK here needs the file to
        // exist, not to be playable.
        Write(dialog.recordingPath(), "RIFF");
        dialog.accept();
        values = dialog.values();
        return true;
    };
    ASSERT_TRUE(sound.Edit(dialogs));
    EXPECT_EQ(sound.fileName, "rec0.wav");
    // Reopened, it shows as the file option with that file.
    dialogs.run = [&](SoundDialogValues& values) {
        CSoundDlg dialog(values, Place());
        EXPECT_TRUE(control<QRadioButton>(dialog, "fileOption").isChecked());
        EXPECT_EQ(dialog.filePath(), project / "rec0.wav");
        // rec0.wav is now the object's own file, so a new recording gets the next number and
        // cannot overwrite it.
        EXPECT_EQ(dialog.recordingPath(), project / "rec1.wav");
        // Returning false stands for Cancel, and Edit passes that on as its own result.
        return false;
    };
    EXPECT_FALSE(sound.Edit(dialogs));
}

TEST_F(SoundDialogTest, BrowseCopiesWithoutOverwritingAndDecodesMp3)
{
    // The same name as the file chosen below but different content, so the copy has to get a new
    // name: voice_1.wav.
    Write(project / "voice.wav", "the project's own voice");
    kvtest::makeToneWav(outside / "voice.wav", 22050, 1, 16, 0.3);
    kvtest::makeToneWav(dir / "tone.wav", 22050, 1, 16, 0.5);
    SoundMp3Fields fields;
    // The upper-case extension checks that an MP3 is recognised whatever the case of its ending.
    ASSERT_TRUE(EncodeSoundToMp3(fields, dir / "tone.wav", outside / "Tune.MP3", 0));
    Write(outside / "broken.mp3", "not an mp3");

    SoundDialogValues values;
    values.hasFile = 1;
    CSoundDlg dialog(values, Place());
    dialog.TakeFile(outside / "voice.wav");
    EXPECT_EQ(dialog.filePath(), project / "voice_1.wav");
    // The text is 23 bytes, while the 0.3 s tone has 6615 frames of 2 bytes, 13230 bytes without
    // its header. The size alone thus shows whether the project's file was overwritten.
    EXPECT_EQ(
        kvtest::readFileBytes(project / "voice.wav").size(), std::string("the project's own voice").size());

    dialog.TakeFile(outside / "Tune.MP3");
    EXPECT_EQ(dialog.filePath(), project / "Tune.wav");
    EXPECT_TRUE(std::filesystem::exists(project / "Tune.MP3"));
    // soxi's -D gives the length in seconds. MP3 codes sound in whole frames and adds padding, so
    // the decoded length only has to be near 0.5.
    EXPECT_NEAR(kvtest::soxiValue("-D", project / "Tune.wav"), 0.5, 0.1);
    EXPECT_TRUE(messages.empty());

    // A file that cannot be decoded is reported and changes nothing.
    dialog.TakeFile(outside / "broken.mp3");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("decode"), std::string::npos) << messages[0];
    // The file taken before the failure stays the current one, and OK below still returns it.
    EXPECT_EQ(dialog.filePath(), project / "Tune.wav");

    dialog.accept();
    EXPECT_EQ(dialog.values().hasFile, 1);
    EXPECT_EQ(dialog.values().fileNames[1], "Tune.wav");
}

// Cancel takes away what Browse copied in (a decoded MP3 too), and only
// that: a file of the folder Browse found there already stays.
TEST_F(SoundDialogTest, CancelTakesAwayWhatBrowseCopiedIn)
{
    kvtest::makeToneWav(outside / "voice.wav", 22050, 1, 16, 0.2);
    // Both folders hold a same.wav with equal bytes. The project's one was there before the dialog
    // opened, so Cancel must leave it in place.
    std::filesystem::copy_file(outside / "voice.wav", project / "same.wav");
    std::filesystem::copy_file(outside / "voice.wav", outside / "same.wav");
    Write(project / "own.wav", "the project's own");
    kvtest::makeToneWav(dir / "tone.wav", 22050, 1, 16, 0.5);
    SoundMp3Fields fields;
    ASSERT_TRUE(EncodeSoundToMp3(fields, dir / "tone.wav", outside / "Tune.mp3", 0));

    SoundDialogValues values;
    values.hasFile = 1;
    values.fileNames[1] = "own.wav";
    CSoundDlg dialog(values, Place());
    for (const char* chosen : { "voice.wav", "Tune.mp3", "same.wav" })
        dialog.TakeFile(outside / chosen);
    dialog.TakeFile(project / "own.wav"); // already in the folder: taken as it is
    EXPECT_TRUE(std::filesystem::exists(project / "voice.wav"));
    // The MP3's copy and the sound decoded from it (named apart from the MP3).
    int tunes = 0;
    // Each matching name adds 1, the true of starts_with. Counting by prefix leaves open what
    // exact name the decoded sound gets.
    for (const auto& entry : std::filesystem::directory_iterator(project))
        tunes += entry.path().filename().string().starts_with("Tune");
    EXPECT_EQ(tunes, 2);
    dialog.reject();

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(project))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { "own.wav", "same.wav" }));
}

TEST_F(SoundDialogTest, PlayShowsStopUntilTheSoundEndsAndBeepsForAMissingFile)
{
    // Makes the sink depend on the file being there, which the click on the missing recording
    // below relies on.
    sink.needFiles = true;
    Write(project / "voice.wav", "RIFF");
    SoundDialogValues values;
    values.hasFile = 1;
    values.fileNames[1] = "voice.wav";
    {
        CSoundDlg dialog(values, Place());
        auto& play = control<QPushButton>(dialog, "playFile");
        play.click();
        // One button serves for both actions, so its text tells the state. The ampersand keeps P
        // as the shortcut letter in both texts.
        EXPECT_EQ(play.text(), "Sto&p");
        EXPECT_TRUE(dialog.playing());
        sink.End(); // on the play thread in the program
        // The end of the sound reaches the button through the event queue, so the text changes
        // only once events are delivered. Checking it straight after End() would be too early.
        EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return play.text() == "&Play"; }));
        EXPECT_FALSE(dialog.playing());

        // A second click while playing stops.
        play.click();
        EXPECT_EQ(play.text(), "Sto&p");
        play.click();
        EXPECT_EQ(play.text(), "&Play");
        EXPECT_FALSE(dialog.playing());

        // Nothing recorded yet: the recording's play button does not start.
        control<QRadioButton>(dialog, "microphoneOption").click();
        auto& playRecording = control<QPushButton>(dialog, "playRecording");
        playRecording.click();
        EXPECT_EQ(playRecording.text(), "&Play");
        EXPECT_FALSE(dialog.playing());

        // Closing while a sound plays joins the play thread.
        control<QRadioButton>(dialog, "fileOption").click();
        play.click();
        EXPECT_TRUE(dialog.playing());
    }
    // Four clicks asked for a start: three for voice.wav and one for the missing recording, which
    // is logged although nothing plays. The block above has destroyed the dialog by now, so the
    // stop made on closing is counted too.
    EXPECT_EQ(sink.started.size(), 4u);
    EXPECT_EQ(sink.stops, 3);
}

TEST_F(SoundDialogTest, StreamingAsksBeforeTakingTheFlagFromAnotherSound)
{
    SoundDialogValues values;
    CSoundDlg dialog(values, Place());
    auto& box = control<QCheckBox>(dialog, "streaming");

    // Set after the dialog was built: the dialog asks through the callback at the click and does
    // not rely on a state read on opening.
    otherStreams = true;
    answer = 7; // No
    box.click();
    EXPECT_EQ(messages.size(), 1u);
    // The click itself ticks the box before the question is answered, so on No the dialog has to
    // take the tick back.
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(otherStreams);

    answer = 6; // Yes
    box.click();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(box.isChecked());
    // Yes calls clearOtherStreaming, which resets this flag, so two sounds never both keep it.
    EXPECT_FALSE(otherStreams);

    // Clearing the box on the sound that streams asks nothing.
    box.click();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(box.isChecked());
    dialog.accept();
    EXPECT_EQ(dialog.values().streaming, 0);
}

TEST_F(SoundDialogTest, RecordsIntoTheRecordingPathAndOkNamesIt)
{
    kvtest::DiskAudio audio { dir / "in.raw", dir / "out.raw", 0 };
    // The disk driver reads its capture input from this file: 0.5 s at 22050 Hz, which is 11025
    // frames.
    ASSERT_FALSE(kvtest::makeTone(dir / "in.raw", 22050, 16, 0.5, 1000).empty());
    // An MP3 of the same base name does not use up rec0.wav, but it belongs to older sound. It has
    // to be gone once the new recording starts.
    Write(project / "rec0.mp3", "an out-of-date cached MP3");
    SoundDialogValues values;
    SoundDialogPlace place = Place();
    // The same rate and sample size as the tone, so the frames recorded can be counted against the
    // frames in the input.
    place.format = { 16, 22050, 1 };
    CSoundDlg dialog(values, std::move(place));
    ASSERT_EQ(dialog.recordingPath(), project / "rec0.wav");

    control<QPushButton>(dialog, "record").click();
    // The streamed messages[0] is evaluated only when the check fails, and then there is at least
    // one message.
    ASSERT_TRUE(messages.empty()) << messages[0];
    EXPECT_FALSE(Enabled(dialog, "record"));
    EXPECT_TRUE(Enabled(dialog, "stopRecording"));
    EXPECT_FALSE(std::filesystem::exists(project / "rec0.mp3"));
    // 11025 frames at 22050 Hz are 0.5 s. Stopping earlier would make the length check on the
    // finished file fail.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return dialog.recordedFrames() >= 11025; }));
    control<QPushButton>(dialog, "stopRecording").click();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Enabled(dialog, "record"));
    EXPECT_FALSE(Enabled(dialog, "stopRecording"));
    EXPECT_GE(kvtest::soxiValue("-D", project / "rec0.wav"), 0.5);

    dialog.accept();
    EXPECT_EQ(dialog.values().hasFile, 0);
    EXPECT_EQ(dialog.values().fileNames[0], "rec0.wav");
}

TEST_F(SoundDialogTest, ARecordingThatCannotStartIsReported)
{
    // The disk driver's capture input is missing.
    kvtest::DiskAudio audio { dir / "in.raw", dir / "out.raw", 0 };
    SoundDialogValues values;
    CSoundDlg dialog(values, Place());
    // Default values open with the microphone as source, so this button is enabled and the click
    // really tries to record.
    control<QPushButton>(dialog, "record").click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("could not be recorded"), std::string::npos) << messages[0];
    // After the failed start the buttons are back in their idle state, so the user can try again.
    EXPECT_TRUE(Enabled(dialog, "record"));
    EXPECT_FALSE(Enabled(dialog, "stopRecording"));
    dialog.accept();
    EXPECT_EQ(dialog.values().fileNames[0], "");
}

} // namespace
} // namespace kv
