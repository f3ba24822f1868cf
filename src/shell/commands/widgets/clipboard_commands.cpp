// Cut, Copy and Paste of the active editing view, and the frame picture:
// copied (32955) or saved as a bitmap file (ScreenShot).
#include "dialogs/widgets/paste_text/paste_text_dlg.h"
#include "dialogs/widgets/program_object_dialogs.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/command_views.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/project/project_path.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

namespace kv {

namespace {

// These must match ids in the command table: SetHandler returns false for an unknown one, and the
// calls below do not look at the result.
enum : int {
    ID_EDIT_CUT = 57635,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    ID_SCREENSHOT = 32914,
    ID_COPY_FRAME = 32955,
};

// Given to CCamView::Paste as a callback. No value means the user left the dialog without
// accepting, which keeps that case apart from a real choice.
std::optional<int> AskPasteText(QWidget* parent)
{
    CPasteTextDlg dialog(parent);
    TranslateWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

void SaveScreenShot(CMainFrame& frame)
{
    CCamView* view = EditableView(&frame);
    if (!view)
        return;
    // The title is the translated menu text without mnemonic and dots, so one translation serves
    // both.
    QFileDialog dialog(&frame, TranslateText("ScreenShot...").remove(u'&').remove(QStringLiteral("...")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    // The filter text separates its parts with "|"; QtFileFilter converts it to the form
    // setNameFilter takes.
    dialog.setNameFilter(QString::fromStdString(
        QtFileFilter(TranslateText("Windows bmp file (*.bmp)|*.bmp|All (*.*)|*.*||").toStdString())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const std::string path = dialog.selectedFiles().front().toStdString();
    if (!view->SaveFrameAsBitmap(path))
        frame.ShowMainMessageBox(
            TranslateText("The picture could not be saved:").toStdString() + "\n" + ShownName(path), MB_OK);
}

} // namespace

void InstallClipboardCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    // Shared by the commands here except Paste, whose own rule also asks whether the clipboard
    // holds something to paste.
    auto withView = [f] { return CommandState { EditableView(f) != nullptr, false }; };

    table.SetHandler(
        ID_EDIT_COPY,
        [f] {
            // Asked for again at run time, since the update rule's answer may be out of date by
            // now.
            if (CCamView* view = EditableView(f))
                view->Copy();
        },
        withView);
    table.SetHandler(
        ID_EDIT_CUT,
        [f] {
            if (CCamView* view = EditableView(f)) {
                view->Cut();
                view->SetModified(true);
            }
        },
        withView);
    // The paste may open dialogs: it runs once the key or menu that asked
    // for it is done.
    table.SetHandler(
        ID_EDIT_PASTE,
        [f] {
            // A 0 ms timer fires once control is back in the event loop. With f as its context the
            // call is dropped if the frame is destroyed first. The view is looked up only then, so
            // the paste goes to the view that is active at that moment, or nowhere if there is
            // none.
            QTimer::singleShot(0, f, [frame = QPointer<CMainFrame>(f)] {
                CCamView* view = frame ? EditableView(frame.data()) : nullptr;
                if (!view)
                    return;
                ProgramObjectDialogs dialogs(frame.data());
                // A non-empty result is an untranslated message, which is translated and shown
                // below.
                const std::string error = view->Paste(dialogs, AskPasteText);
                if (!error.empty())
                    appServices().ShowMainMessageBox(TranslateText(error.c_str()).toStdString(), MB_OK);
                // A dialog opened during the paste may have taken the focus; this returns it to
                // the view so that the next keys go there.
                view->viewport()->setFocus();
            });
        },
        [f] {
            return CommandState { EditableView(f) && CCamView::IsPasteAvailable(), false };
        });
    // Paste follows the clipboard at once, so that a key pressed just after
    // another program copied something finds the command enabled.
    QObject::connect(
        QApplication::clipboard(), &QClipboard::dataChanged, f, [f] { f->commandUi().UpdateStates(); });
    table.SetHandler(
        ID_COPY_FRAME,
        [f] {
            if (CCamView* view = EditableView(f))
                view->CopyFrameAsBitmap();
        },
        withView);
    table.SetHandler(
        ID_SCREENSHOT, [f] { SaveScreenShot(*f); }, withView);
}

} // namespace kv
