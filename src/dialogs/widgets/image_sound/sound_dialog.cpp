/*
 * Chooses the sound of an object, either a file brought into the project folder or a recording
 * made on the spot, with playback of both. The source in m_values.hasFile decides which controls
 * are enabled, and m_playingButton tells which Play button currently reads as stop. Playback is
 * stopped before any step that changes the source, the files or the format. Files created by
 * TakeFile are noted in m_made so that reject can delete them, while accept turns the two paths
 * into the names handed back to the caller.
 */
#include "dialogs/widgets/image_sound/sound_dialog.h"

#include "dialogs/image_sound/media_dialog_rules.h"
#include "dialogs/widgets/capture/sound_set_dlg.h"
#include "dialogs/widgets/message_box.h"
#include "export/sound_preparation.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kv {

namespace {

constexpr const char* kPlayText = "&Play";
constexpr const char* kStopText = "Sto&p";
constexpr const char* kStreamingWarning
    = "Warning.  Only one sound layer may be synchronized with the main Graphics layer.  You are about to "
      "change the sound layer that is synchronized with the Graphics layer.  Do you want to proceed?";

// The message box takes a style and returns a button number: this style is the one below plus the
// bits for Yes and No, and the answer is compared with kIdYes.
constexpr unsigned kYesNoExclamation = 0x34;
constexpr unsigned kOkExclamation = 0x30;
constexpr int kIdYes = 6;

} // namespace

CSoundDlg::CSoundDlg(const SoundDialogValues& values, SoundDialogPlace place, QWidget* parent)
    : QDialog(parent)
    , m_values(values)
    , m_place(std::move(place))
    , m_fileOption(new QRadioButton(TranslatedQ("Sound from wave file"), this))
    , m_micOption(new QRadioButton(TranslatedQ("Record sound from microphone"), this))
    , m_fileEdit(new QLineEdit(this))
    , m_playFile(new QPushButton(TranslatedQ(kPlayText), this))
    , m_browse(new QPushButton(TranslatedQ("&Browse..."), this))
    , m_record(new QPushButton(TranslatedQ("&Record"), this))
    , m_stop(new QPushButton(TranslatedQ("&Stop"), this))
    , m_playRecording(new QPushButton(TranslatedQ(kPlayText), this))
    , m_setup(new QPushButton(TranslatedQ("Se&tup"), this))
    , m_streaming(new QCheckBox(TranslatedQ("Synchronized Streaming Sound"), this))
    , m_player(m_place.sink, [this] {
        // Posted instead of called directly, so soundEnded runs from the event loop on the
        // dialog's thread wherever the player calls from, and never in the middle of a Play or
        // Stop call.
        QMetaObject::invokeMethod(
            this, [this] { soundEnded(); }, Qt::QueuedConnection);
    })
{
    setWindowTitle(TranslatedQ("Sound"));
    m_fileOption->setObjectName(QStringLiteral("fileOption"));
    m_micOption->setObjectName(QStringLiteral("microphoneOption"));
    m_fileEdit->setObjectName(QStringLiteral("fileName"));
    m_playFile->setObjectName(QStringLiteral("playFile"));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_record->setObjectName(QStringLiteral("record"));
    m_stop->setObjectName(QStringLiteral("stopRecording"));
    m_playRecording->setObjectName(QStringLiteral("playRecording"));
    m_setup->setObjectName(QStringLiteral("setup"));
    m_streaming->setObjectName(QStringLiteral("streaming"));
    m_fileEdit->setReadOnly(true);
    m_fileEdit->setMinimumWidth(260);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_fileOption, 0, 0, 1, 4);
    grid->addWidget(m_fileEdit, 1, 0, 1, 2);
    grid->addWidget(m_playFile, 1, 2);
    grid->addWidget(m_browse, 1, 3);
    grid->addWidget(m_micOption, 2, 0, 1, 4);
    grid->addWidget(m_record, 3, 0);
    grid->addWidget(m_stop, 3, 1);
    grid->addWidget(m_playRecording, 3, 2);
    grid->addWidget(m_setup, 3, 3);
    grid->addWidget(line, 4, 0, 1, 4);
    grid->addWidget(m_streaming, 5, 0, 1, 4);
    grid->addWidget(buttons, 6, 0, 1, 4);

    connect(buttons, &QDialogButtonBox::accepted, this, &CSoundDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSoundDlg::reject);
    connect(m_fileOption, &QRadioButton::clicked, this, [this] { SetSource(1); });
    connect(m_micOption, &QRadioButton::clicked, this, [this] { SetSource(0); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        stopPlayback();
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), QString(), QStringLiteral("Wave file (*.wav);;mp3 file (*.mp3);;All Files (*)"));
        if (!path.isEmpty())
            TakeFile(path.toStdString());
    });
    connect(m_playFile, &QPushButton::clicked, this, [this] { play(m_playFile, m_filePath); });
    connect(m_playRecording, &QPushButton::clicked, this, [this] { play(m_playRecording, m_recordingPath); });
    connect(m_record, &QPushButton::clicked, this, &CSoundDlg::startRecording);
    connect(m_stop, &QPushButton::clicked, this, &CSoundDlg::stopRecording);
    connect(m_setup, &QPushButton::clicked, this, &CSoundDlg::setupClicked);
    connect(m_streaming, &QCheckBox::clicked, this, &CSoundDlg::streamingClicked);

    // Brought to exactly 0 or 1, the form SetSource and accept also write.
    m_values.hasFile = m_values.hasFile ? 1 : 0;
    // Without a project folder both paths stay empty; then the Play buttons only beep, TakeFile
    // ignores the chosen file and startRecording does nothing. In fileNames, entry 1 is the wave
    // file and entry 0 the recording.
    if (!m_place.folder.empty()) {
        if (!m_values.fileNames[1].empty())
            m_filePath = m_place.folder / m_values.fileNames[1];
        m_recordingPath = RecordingPath(m_place.folder);
    }
    (m_values.hasFile ? m_fileOption : m_micOption)->setChecked(true);
    m_streaming->setChecked(m_values.streaming != 0);
    enableForSource();
    m_fileEdit->setText(QString::fromStdString(ShownName(m_filePath.string())));
}

CSoundDlg::~CSoundDlg()
{
    // Covers a dialog that ends while sound still runs. A recording that is still going here is
    // stopped without being saved, unlike in accept.
    m_player.Stop();
    if (m_recording)
        m_recorder.Stop();
}

// Resets both buttons, whichever was playing, and can be called when nothing plays.
void CSoundDlg::stopPlayback()
{
    m_player.Stop();
    m_playingButton = nullptr;
    m_playFile->setText(TranslatedQ(kPlayText));
    m_playRecording->setText(TranslatedQ(kPlayText));
}

// Sets every control from the source and the recording state. With the microphone as source and no
// recording, Record is on and Stop off; during a recording it is the other way round; with a file
// as source both are off.
void CSoundDlg::enableForSource()
{
    stopPlayback();
    const bool file = m_values.hasFile != 0;
    m_fileEdit->setEnabled(file);
    m_browse->setEnabled(file);
    m_playFile->setEnabled(file);
    m_record->setEnabled(!file && !m_recording);
    m_playRecording->setEnabled(!file);
    m_setup->setEnabled(!file);
    m_stop->setEnabled(!file && m_recording);
}

void CSoundDlg::SetSource(int source)
{
    // Done before hasFile changes, while the recording's own source is still the current one;
    // enableForSource then sets the buttons for the new source.
    if (m_recording)
        stopRecording(); // a recording in progress is kept, not dropped
    m_values.hasFile = source ? 1 : 0;
    (m_values.hasFile ? m_fileOption : m_micOption)->setChecked(true);
    enableForSource();
}

void CSoundDlg::TakeFile(const std::filesystem::path& chosen)
{
    stopPlayback();
    if (chosen.empty() || m_place.folder.empty())
        return;
    const SoundFileTaken taken = TakeSoundFile(chosen, m_place.folder,
        [](const std::filesystem::path& mp3, const std::filesystem::path& wav) { DecodeMp3ToWav(mp3, wav); });
    // Noted before the error is looked at, so files made by an attempt that failed halfway are
    // also removed on Cancel.
    m_made.insert(m_made.end(), taken.made.begin(), taken.made.end());
    if (!taken.error.empty()) {
        ShowMessageBox(this, taken.error, kOkExclamation);
        return;
    }
    m_filePath = taken.path;
    m_fileEdit->setText(QString::fromStdString(ShownName(m_filePath.string())));
}

// Works as a toggle for both Play buttons: while anything plays, a click on either one only stops
// it, and a second click is needed to start the other sound. An empty path or a file the player
// refuses gives a beep and leaves the button text alone.
void CSoundDlg::play(QPushButton* button, const std::filesystem::path& path)
{
    if (m_playingButton) {
        stopPlayback();
        return;
    }
    stopPlayback();
    if (path.empty() || !m_player.Play(path)) {
        QApplication::beep();
        return;
    }
    m_playingButton = button;
    button->setText(TranslatedQ(kStopText));
}

void CSoundDlg::soundEnded()
{
    // The end of a sound arrives late, through the event queue. By then the user may have stopped
    // it, leaving no playing button, or started another, in which case the player is busy and the
    // button must keep its stop text.
    if (!m_playingButton || m_player.playing())
        return;
    m_playingButton->setText(TranslatedQ(kPlayText));
    m_playingButton = nullptr;
}

void CSoundDlg::startRecording()
{
    stopPlayback();
    if (m_recordingPath.empty() || m_recording)
        return;
    // A cached MP3 of an earlier recording of this name is out of date now.
    std::error_code error;
    // replace_extension changes the path in place, so it works on a copy: for a.wav the copy
    // becomes a.mp3 while m_recordingPath stays. The error code keeps remove from throwing, and a
    // file that is not there is no error.
    std::filesystem::path cached = m_recordingPath;
    std::filesystem::remove(cached.replace_extension(".mp3"), error);
    const SoundChoice& f = m_place.format;
    if (!m_recorder.Start(f.source, 1, f.rate, f.bits)) {
        ShowMessageBox(this, "The sound could not be recorded: " + m_recorder.GetErrorText(), kOkExclamation);
        return;
    }
    // Set only after the recorder has started, so after a failure the buttons stay as they were
    // and Record can be tried again.
    m_recording = true;
    m_stop->setEnabled(true);
    m_record->setEnabled(false);
}

// Ends the recording and writes it to m_recordingPath; does nothing when none is running, so
// callers may use it freely. The recorder is stopped before SaveWave so that the wave is complete.
void CSoundDlg::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    m_recorder.Stop();
    m_stop->setEnabled(false);
    // Record comes back only while the microphone is the source.
    m_record->setEnabled(m_values.hasFile == 0);
    if (!m_recorder.SaveWave(m_recordingPath))
        ShowMessageBox(
            this, "The recording could not be saved: " + m_recorder.GetErrorText(), kOkExclamation);
}

void CSoundDlg::setupClicked()
{
    stopPlayback();
    CSoundSetDlg setup(m_place.format, this);
    if (setup.exec() != QDialog::Accepted)
        return;
    // The new format is kept in m_place for the next recording and also reported to the caller at
    // once, so a later Cancel of this dialog does not take it back.
    m_place.format = setup.choice();
    if (m_place.formatChanged)
        m_place.formatChanged(m_place.format);
}

void CSoundDlg::streamingClicked(bool checked)
{
    const bool other = m_place.otherStreams && m_place.otherStreams();
    // The question is passed as a function, so the message box appears only if the decision calls
    // for it. The inputs are the clicked state, the flag held so far and whether another layer
    // streams already.
    const StreamingDecision decision = DecideStreaming(checked, m_values.streaming, other,
        [this] { return ShowMessageBox(this, kStreamingWarning, kYesNoExclamation) == kIdYes; });
    if (decision.clearOther && m_place.clearOtherStreaming)
        m_place.clearOtherStreaming();
    m_values.streaming = decision.flag;
    // Qt toggled the box before this handler ran, so it is set again from the decided flag, which
    // may differ from the click.
    m_streaming->setChecked(m_values.streaming != 0);
}

void CSoundDlg::accept()
{
    stopPlayback();
    // A running recording is saved first, so that FinishSoundDialog finds the finished file under
    // m_recordingPath.
    if (m_recording)
        stopRecording();
    const SoundDialogResult result = FinishSoundDialog(m_filePath.string(), m_recordingPath);
    m_values.fileNames[1] = result.fileName;
    m_values.fileNames[0] = result.recordingName;
    m_values.hasFile = m_fileOption->isChecked() ? 1 : 0;
    QDialog::accept();
}

void CSoundDlg::reject()
{
    stopPlayback();
    // What Browse copied into the project folder goes again: the project
    // never took it.
    for (const std::filesystem::path& file : m_made) {
        std::error_code error;
        // The error code form does not throw, so one file that cannot be removed does not keep the
        // others from being deleted or the dialog from closing.
        std::filesystem::remove(file, error);
    }
    m_made.clear();
    QDialog::reject();
}

// Takes place by value and moves it into the dialog; values is written only after OK. Format
// changes and cleared streaming flags reach the caller earlier, through the callbacks in place.
bool RunSoundDialog(QWidget* parent, SoundDialogValues& values, SoundDialogPlace place)
{
    CSoundDlg dialog(values, std::move(place), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = dialog.values();
    return true;
}

} // namespace kv
