// CSwf2exe, "Convert SWF to EXE": builds a stand-alone projector from an SWF
// file with ProjectorPackager. The five options come from the profile and go
// back to it on OK; OK refuses an empty movie or projector path, a caption
// longer than a projector can carry and the movie's own file as the
// projector's, asks before replacing an existing file (ConfirmExportFileName),
// shows why a build failed and stays open then, and after a build offers to
// run the new projector. GUI thread only.
#pragma once

#include "player/projector_packager.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace kv {

// The filters of the browse buttons: the movie's ("Flash movie (*.swf)", then
// every file) and the projector's, a program file, which has no extension
// here.
QString ProjectorMovieFilter();
QString ProjectorFileFilter();

class CSwf2exe : public QDialog {
    Q_OBJECT
public:
    // stub: the kvplayer program projectors are copies of. run starts a
    // built projector; false when it could not be started.
    CSwf2exe(std::filesystem::path stub, QWidget* parent = nullptr,
        std::function<bool(const std::filesystem::path&)> run = {});

    QLineEdit* swfEdit() const { return m_swf; }
    QLineEdit* captionEdit() const { return m_caption; }
    QLineEdit* exeEdit() const { return m_exe; }
    QCheckBox* option(int bit) const;

    void accept() override;

    // Fills the three edits as the movie's browse button does for `swf`.
    void ChooseSwf(const QString& swf);

private:
    ProjectorOptions options() const;

    std::filesystem::path m_stub;
    std::function<bool(const std::filesystem::path&)> m_run;
    QCheckBox* m_fullScreen = nullptr;
    QCheckBox* m_showMenu = nullptr;
    QCheckBox* m_play = nullptr;
    QCheckBox* m_loop = nullptr;
    QCheckBox* m_actualSize = nullptr;
    QLineEdit* m_swf = nullptr;
    QLineEdit* m_caption = nullptr;
    QLineEdit* m_exe = nullptr;
};

} // namespace kv
