// "Open for pupils": the recordings of the learning portfolio, a line on how
// recordings get there, and a picture of the selected one's first frame; opens one (the caller opens the
// chosen project after OK), deletes one with its folder after asking, or
// builds the portfolio page and shows it in the browser. GUI thread only.
#pragma once

#include "platform/file_result.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace kv {

class CEduDlg3 : public QDialog {
    Q_OBJECT
public:
    // folder: the portfolio folder (created when missing); programFolder:
    // where the page's templates and logo are.
    CEduDlg3(std::filesystem::path folder, std::filesystem::path programFolder, QWidget* parent = nullptr);

    // Asks (MB_YESNO) or tells (MB_OK) the user; the main message box by default.
    using MessageBox = std::function<int(const std::string& text, unsigned style)>;
    void SetMessageBox(MessageBox box) { m_box = std::move(box); }
    // Shows the built page; the desktop's browser by default.
    using OpenPage = std::function<bool(const std::filesystem::path& page)>;
    void SetOpenPage(OpenPage open) { m_openPage = std::move(open); }

    // After OK: the chosen recording's project file.
    const std::filesystem::path& chosenProject() const { return m_chosen; }

    void ListEntries();
    void OnEntryChange();
    void OnDelete();
    void OnReview();
    void accept() override;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_programFolder;
    std::filesystem::path m_chosen;
    MessageBox m_box;
    OpenPage m_openPage;
    QListWidget* m_list = nullptr;
    QLabel* m_thumbnail = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_delete = nullptr;
};

// Builds the page of the portfolio folder and opens it; tells the user why
// when it cannot be built (an older page is not opened then).
void ShowPortfolioReview(const std::filesystem::path& folder, const std::filesystem::path& programFolder,
    const CEduDlg3::MessageBox& box, const CEduDlg3::OpenPage& openPage);

// The first frame of the project as a picture; null when it has none or
// cannot be read.
QImage ProjectThumbnail(const std::filesystem::path& project);

} // namespace kv
