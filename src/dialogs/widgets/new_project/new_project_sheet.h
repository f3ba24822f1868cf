// The new-project wizard: the project's name and root folder
// (CNewProjectPage), then the capture mode and the capture set-up. Its
// record, CaptureSetup, is read by the opener after the wizard finished.
// GUI thread only.
#pragma once

#include "dialogs/capture/capture_host.h"

#include <QWizard>
#include <QWizardPage>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kv {

class CCaptureFinishPage;
class CCapturePage;

class CNewProjectPage : public QWizardPage {
    Q_OBJECT
public:
    CNewProjectPage(CaptureSetup& setup, QWidget* parent = nullptr);
    // Remembers the root folder for the next wizard, finished or not, once
    // the page was shown.
    ~CNewProjectPage() override;

    // Showing the page writes the root folder as `default_dir`.
    void initializePage() override;
    bool validatePage() override;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* folderEdit() const { return m_folder; }
    QPushButton* browseButton() const { return m_browse; }
    // The road after this page: an empty project or a recording. Both
    // buttons stay hidden and the recording is chosen; nothing the user
    // sees changes it.
    QRadioButton* emptyProjectButton() const { return m_emptyRoad; }
    QRadioButton* recordingButton() const { return m_recordRoad; }
    const std::string& rootFolder() const { return m_root; }

private:
    void UpdateFolder();
    void Browse();

    CaptureSetup& m_setup;
    std::string m_root;
    bool m_shown = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QRadioButton* m_emptyRoad = nullptr;
    QRadioButton* m_recordRoad = nullptr;
};

// The last page of an empty project: Finish creates it without recording.
class CEmptyProjectPage : public QWizardPage {
    Q_OBJECT
public:
    CEmptyProjectPage(CaptureSetup& setup, QWidget* parent = nullptr);

    bool validatePage() override;

private:
    CaptureSetup& m_setup;
};

class CNewProjectSheet : public QWizard {
    Q_OBJECT
public:
    enum PageId { kNamePage = 0, kCapturePage = 1, kFinishPage = 2, kEmptyPage = 3 };

    // The page after `current` (-1 after a last page); emptyProject: the
    // first page's road.
    static int NextPageOf(int current, bool emptyProject);
    int nextId() const override;

    CNewProjectSheet(CaptureHost& host, QWidget* parent = nullptr);
    ~CNewProjectSheet() override;

    // The wizard of this moment; null while none is open.
    static CNewProjectSheet* instance();

    CaptureSetup& setup() { return m_setup; }
    CNewProjectPage* namePage() const { return m_namePage; }
    CCapturePage* capturePage() const { return m_capturePage; }
    CCaptureFinishPage* finishPage() const { return m_finishPage; }
    CEmptyProjectPage* emptyPage() const { return m_emptyPage; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CaptureSetup m_setup;
    CaptureHost& m_host;
    CNewProjectPage* m_namePage = nullptr;
    CCapturePage* m_capturePage = nullptr;
    CCaptureFinishPage* m_finishPage = nullptr;
    CEmptyProjectPage* m_emptyPage = nullptr;
};

} // namespace kv
