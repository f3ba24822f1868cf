/*
 * Opens the play bar dialog on the active view's project, and the converter dialog with the path
 * of the player it copies. Both stop playback in the active view first. The play bar dialog works
 * on the project directly and reaches the view through hooks, which do nothing once the view is
 * gone.
 */
#include "core/document/glimpser.h"
#include "dialogs/widgets/playbar/playbar_dlg.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/swf2exe_dlg.h"
#include "views/widgets/cam_view.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>

namespace kv {

namespace {

constexpr int kPlayControlBar = 330;
constexpr int kConvertSwfToExe = 32913;

// Projectors are copies of kvplayer, which lies beside the program.
std::filesystem::path projectorStub()
{
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "kvplayer";
}

} // namespace

void InstallPreviewCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    frame.commands().SetHandler(
        kPlayControlBar,
        [f] {
            CCamView* view = f->activeView();
            if (!view || !view->GetDocument())
                return;
            view->StopPlay();
            glimpser& project = *view->GetDocument();
            // Both values are noted before the dialog can change them, for the comparison after it
            // closes.
            const uint8_t style = project.control_bar_style;
            const int32_t percent = project.preload_percent;
            QPointer<CCamView> guarded(view);
            CPlayBarDlg::ViewHooks hooks {
                [guarded] {
                    if (guarded) {
                        guarded->UpdateScrollSizes();
                        guarded->RedrawNow();
                        guarded->viewport()->update();
                    }
                },
                [guarded] {
                    if (guarded && guarded->horizontalScrollBar()->isVisible())
                        guarded->horizontalScrollBar()->setValue(0);
                },
            };
            CPlayBarDlg dialog(project, hooks, f);
            // OK alone does not mark the project modified: a percent taken from 50 to 80 does, one
            // moved and put back to 50 does not. The view is tested before the project is read,
            // since it may have gone while the dialog was open.
            if (dialog.exec() == QDialog::Accepted && guarded
                && (project.control_bar_style != style || project.preload_percent != percent))
                guarded->SetModified(true);
        },
        [f] {
            const CCamView* view = f->activeView();
            return CommandState { view && view->GetDocument(), false };
        });
    frame.commands().SetHandler(
        kConvertSwfToExe,
        [f] {
            // The converter needs no project, so a missing view just means there is no playback to
            // stop.
            if (CCamView* view = f->activeView())
                view->StopPlay();
            CSwf2exe dialog(projectorStub(), f);
            dialog.exec();
        },
        [] {
            return CommandState { true, false };
        });
}

} // namespace kv
