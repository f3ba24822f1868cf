// The "Sound" dialog: gives a sound object its sound, either a WAVE or MP3
// file taken into the project folder or a recording from the microphone
// written into it, plays either, sets up the recording format and holds the
// object's "Synchronized Streaming Sound" flag. GUI thread only; playback
// runs on the player's thread, which is joined before the dialog goes.
#pragma once

#include "capture/sound/sound_recorder.h"
#include "dialogs/capture/capture_choices.h"
#include "dialogs/image_sound/sound_dialog_player.h"
#include "objects/object_dialogs.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class SoundSink;

// What the dialog needs of the project and the program.
struct SoundDialogPlace {
    // The project folder; empty without a project (then no paths are
    // computed and Browse and Record do nothing).
    std::filesystem::path folder;
    // Whether a sound object of the project carries the streaming flag, and
    // taking the flag from it (at once, also when the dialog is cancelled).
    std::function<bool()> otherStreams;
    std::function<void()> clearOtherStreaming;
    // The program's recording format; Setup changes it through
    // formatChanged (may be empty).
    SoundChoice format;
    std::function<void(const SoundChoice&)> formatChanged;
    // Where the sounds play, asked at the first play (not owned; null or
    // empty: nothing plays).
    std::function<SoundSink*()> sink;
};

class CSoundDlg : public QDialog {
    Q_OBJECT
public:
    // values.hasFile is the source (1 the file, 0 the microphone),
    // values.fileNames[1] the file's name in the project folder.
    CSoundDlg(const SoundDialogValues& values, SoundDialogPlace place, QWidget* parent = nullptr);
    ~CSoundDlg() override;

    // On OK: the source, the file's name and the recording's name (empty
    // when nothing was recorded), the streaming flag.
    const SoundDialogValues& values() const { return m_values; }
    // The file a recording goes to; fixed when the dialog opens.
    const std::filesystem::path& recordingPath() const { return m_recordingPath; }
    const std::filesystem::path& filePath() const { return m_filePath; }
    bool playing() const { return m_player.playing(); }
    // Sample frames recorded so far; -1 when not recording.
    int64_t recordedFrames() const { return m_recorder.GetPosition(); }

    // Takes the chosen file in as Browse does after its file dialog.
    void TakeFile(const std::filesystem::path& chosen);
    // Selects the source (0 microphone, 1 file) as its option button does.
    void SetSource(int source);

    void accept() override;
    // Cancel: also takes away the files Browse copied into the project
    // folder.
    void reject() override;

private:
    void enableForSource();
    void stopPlayback();
    void play(QPushButton* button, const std::filesystem::path& path);
    void startRecording();
    void stopRecording();
    void streamingClicked(bool checked);
    void setupClicked();
    void soundEnded();

    SoundDialogValues m_values;
    SoundDialogPlace m_place;
    std::filesystem::path m_filePath;
    std::filesystem::path m_recordingPath;
    std::vector<std::filesystem::path> m_made; // by Browse, in the project folder
    SoundRecorder m_recorder;
    bool m_recording = false;
    QRadioButton* m_fileOption;
    QRadioButton* m_micOption;
    QLineEdit* m_fileEdit;
    QPushButton* m_playFile;
    QPushButton* m_browse;
    QPushButton* m_record;
    QPushButton* m_stop;
    QPushButton* m_playRecording;
    QPushButton* m_setup;
    QCheckBox* m_streaming;
    QPushButton* m_playingButton = nullptr;
    SoundDialogPlayer m_player;
};

// Runs the dialog modally; true, with the values written back, on OK.
bool RunSoundDialog(QWidget* parent, SoundDialogValues& values, SoundDialogPlace place);

} // namespace kv
