// The learning portfolio (no menu, toolbar or key): the pupils' dialog opens
// the chosen recording, and the portfolio page is built and shown. Both use
// the same folder, "My Learning Portfolio" in the user's documents.
#include "platform/app_services.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/commands/widgets/open_in_browser.h"
#include "shell/portfolio/portfolio.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/portfolio/portfolio_dlg.h"

namespace kv {

namespace {

enum : int { ID_OPEN_PORTFOLIO = 951, ID_REVIEW_PORTFOLIO = 32937 };

std::filesystem::path Folder()
{
    return PortfolioFolder(appServices().GetSpecialFolder(CSIDL_PERSONAL, true));
}

} // namespace

void InstallPortfolioCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(ID_OPEN_PORTFOLIO, [f] {
        std::filesystem::path project;
        {
            CEduDlg3 dlg(Folder(), appServices().GetProgramFolder(), f);
            if (dlg.exec() != QDialog::Accepted)
                return;
            project = dlg.chosenProject();
        }
        if (!f->OpenProjectFile(project.string(), false))
            appServices().ShowMainMessageBox(
                CMainFrame::OpenErrorText(project.string(), f->openFailure()), MB_OK);
    });
    table.SetHandler(ID_REVIEW_PORTFOLIO, [f] {
        ShowPortfolioReview(
            Folder(), appServices().GetProgramFolder(),
            [f](const std::string& text, unsigned style) {
                return CMainFrame::RunMainMessageBox(f, text, style);
            },
            [](const std::filesystem::path& page) {
                return OpenInBrowser(QString::fromStdString(page.string()));
            });
    });
}

} // namespace kv
