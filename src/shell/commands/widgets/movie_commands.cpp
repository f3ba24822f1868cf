/*
 * Puts the movie's dialogs behind their menu commands: properties, document properties, loading
 * screen and mouse sounds. A handler asks the frame for the view and project at the moment it
 * runs, fills a dialog from the project, and once the dialog is accepted stores the values and has
 * the view marked modified and redrawn. The mouse sheet differs in that it receives the project
 * itself, so nothing is stored for it here. Where sound objects may be replaced, a scope guard
 * empties the timeline's rows first and fills them again on leaving.
 */
#include "core/document/glimpser.h"
#include "dialogs/mouse_sheet/mouse_sound_choice.h"
#include "dialogs/mouse_sheet/pointer_library.h"
#include "dialogs/movie_props/movie_property_values.h"
#include "dialogs/widgets/mouse_sheet/mouse_sheet2.h"
#include "dialogs/widgets/mouse_sheet/mouse_sound_dlg.h"
#include "dialogs/widgets/movie_props/bk_color_dlg.h"
#include "dialogs/widgets/movie_props/grap_dlg.h"
#include "dialogs/widgets/movie_props/loading_set_dlg.h"
#include "platform/app_services.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/object_tree.h"
#include "views/widgets/timeline/time_line_view.h"

namespace kv {

namespace {

constexpr int ID_PROPERTIES = 207;
constexpr int ID_DOCUMENT_PROPERTIES = 287;
constexpr int ID_LOADING_SCREEN_DIALOG = 32887;
constexpr int ID_MOUSE_SOUNDS = 236;

CObjectTree* TimelineRows()
{
    CTimeLineView* host = TimelineHost();
    return host ? host->rows() : nullptr;
}

// The timeline's rows point at the project's objects; while a dialog may
// replace sound objects they show none, and they are built again after it.
class RowsRebuilt {
public:
    // The rows are looked up here and again in the destructor instead of being kept, so a timeline
    // that is absent at either moment is simply skipped. The project is held by reference and must
    // outlive the guard.
    explicit RowsRebuilt(glimpser& document)
        : m_document(document)
    {
        if (CObjectTree* rows = TimelineRows())
            rows->RemoveAllRows();
    }
    ~RowsRebuilt()
    {
        if (CObjectTree* rows = TimelineRows())
            rows->SetDocument(&m_document);
    }
    // A copy would fill the rows a second time, perhaps while sound objects are still being
    // replaced.
    RowsRebuilt(const RowsRebuilt&) = delete;
    RowsRebuilt& operator=(const RowsRebuilt&) = delete;

private:
    glimpser& m_document;
};

// The project changed: the view shows it again and it is marked modified.
void UpdateActiveView(CMainFrame& frame)
{
    if (CCamView* view = frame.activeView()) {
        view->SetModified(true);
        view->RedrawNow();
    }
}

SoundListFiles SoundLists()
{
    return { appServices().GetProgramFolder() / "sound", appServices().GetDataFolder() / "sound" };
}

void RunMouseSheet(CMainFrame& frame, glimpser& document)
{
    // Declared before the sheet and so destroyed after it: the rows come back when the sheet is
    // gone, after Cancel as well as OK.
    RowsRebuilt rows(document);
    CMouseSheet2 sheet(TranslatedQ("Mouse"), &document, PointerLibrary(),
        appServices().GetProgramFolder() / "sound", SoundLists(), 0, &frame);
    TranslateWindow(&sheet);
    if (sheet.exec() == QDialog::Accepted)
        UpdateActiveView(frame);
}

void RunProperties(CMainFrame& frame, glimpser& document)
{
    CBKColorDlg dialog(LoadBackgroundValues(document), &frame);
    TranslateWindow(&dialog);
    if (dialog.exec() == QDialog::Accepted) {
        StoreBackgroundValues(dialog.values(), document);
        UpdateActiveView(frame);
    }
}

} // namespace

void InstallMovieCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    // The test runs at each state query, so it follows the project open at that time. The second
    // value is the check mark, which these commands leave off.
    auto withProject = [f] { return CommandState { f->activeView() && f->currentDocument(), false }; };

    // Properties: a focused object opens its own dialog; else the mouse sheet when the timeline's mouse row
    // is selected, else the movie's properties.
    table.SetHandler(
        ID_PROPERTIES,
        [f] {
            CCamView* view = f->activeView();
            glimpser* document = f->currentDocument();
            // The order matters: EditFocusedObject is reached only with a view and a project, and
            // a true result ends the command because the object has had its own dialog.
            if (!view || !document || EditFocusedObject(*f))
                return;
            CObjectTree* rows = TimelineRows();
            if (rows && rows->IsMouseRowSelected())
                RunMouseSheet(*f, *document);
            else
                RunProperties(*f, *document);
            // The dialogs ran their own event loop, so the view is fetched again instead of using
            // the earlier pointer. This redraw happens after Cancel too.
            if (CCamView* still = f->activeView())
                still->RedrawNow();
        },
        withProject);

    // Document properties open also without a project, empty and changing nothing.
    table.SetHandler(ID_DOCUMENT_PROPERTIES, [f] {
        glimpser* document = f->currentDocument();
        CGrapDlg dialog(document ? DefaultAuthor(*document) : std::string(),
            document ? document->description : std::string(), f);
        TranslateWindow(&dialog);
        // Without a project the dialog started from empty strings, and accepting it stores
        // nothing.
        if (dialog.exec() == QDialog::Accepted && document) {
            StoreDocumentValues(dialog.author(), dialog.description(), *document);
            UpdateActiveView(*f);
        }
    });

    table.SetHandler(
        ID_LOADING_SCREEN_DIALOG,
        [f] {
            glimpser* document = f->currentDocument();
            if (!f->activeView() || !document)
                return;
            CLoadingSetDlg dialog(LoadLoadingScreenValues(*document), f);
            TranslateWindow(&dialog);
            // The store is reached only after OK, and its result decides whether the project is
            // marked modified.
            if (dialog.exec() == QDialog::Accepted && StoreLoadingScreenValues(dialog.values(), *document))
                UpdateActiveView(*f);
        },
        withProject);

    table.SetHandler(
        ID_MOUSE_SOUNDS,
        [f] {
            glimpser* document = f->currentDocument();
            if (!f->activeView() || !document)
                return;
            CMouseSoundDlg dialog(ReadMouseSoundChoice(*document), document->folder, f);
            TranslateWindow(&dialog);
            if (dialog.exec() == QDialog::Accepted) {
                // Made only after OK, so Cancel leaves the rows untouched. It lasts to the end of
                // this block, so the rows are filled again after the duration has been updated.
                RowsRebuilt rows(*document);
                ApplyMouseSoundChoice(*document, dialog.choice(), appServices().GetProgramFolder());
                document->update_duration();
                UpdateActiveView(*f);
            }
        },
        [f] {
            const CCamView* view = f->activeView();
            // Besides a view and a project this needs scene 0; in another scene the command is
            // disabled.
            return CommandState { view && f->currentDocument() && view->GetScene() == 0, false };
        });
}

} // namespace kv
