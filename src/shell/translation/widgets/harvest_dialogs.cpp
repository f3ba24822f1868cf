#include "shell/translation/widgets/harvest_dialogs.h"

#include "core/document/glimpser.h"
#include "core/widgets/zipbar.h"
#include "dialogs/capture/capture_host.h"
#include "dialogs/mouse_sheet/pointer_library.h"
#include "dialogs/widgets/action_sheet/action_sheet.h"
#include "dialogs/widgets/button/button_sheet.h"
#include "dialogs/widgets/canvas_size/canvas_size_dlg.h"
#include "dialogs/widgets/canvas_size/scale_dlg.h"
#include "dialogs/widgets/capture/capture_button.h"
#include "dialogs/widgets/capture/ez_config_dlg.h"
#include "dialogs/widgets/capture/glimpser_dlg.h"
#include "dialogs/widgets/capture/hotkey_edit.h"
#include "dialogs/widgets/capture/select_wnd.h"
#include "dialogs/widgets/capture/sound_set_dlg.h"
#include "dialogs/widgets/image_sound/image_dialog.h"
#include "dialogs/widgets/image_sound/sound_dialog.h"
#include "dialogs/widgets/merge/merga_dlg.h"
#include "dialogs/widgets/mouse_sheet/mouse_page2.h"
#include "dialogs/widgets/mouse_sheet/mouse_prop_dlg.h"
#include "dialogs/widgets/mouse_sheet/mouse_sheet.h"
#include "dialogs/widgets/mouse_sheet/mouse_sheet2.h"
#include "dialogs/widgets/mouse_sheet/mouse_sound_dlg.h"
#include "dialogs/widgets/movie_props/bk_color_dlg.h"
#include "dialogs/widgets/movie_props/grap_dlg.h"
#include "dialogs/widgets/movie_props/loading_set_dlg.h"
#include "dialogs/widgets/new_project/new_project_sheet.h"
#include "dialogs/widgets/note2/note2_dlg.h"
#include "dialogs/widgets/options/addin_msg_dlg.h"
#include "dialogs/widgets/options/addin_sheet.h"
#include "dialogs/widgets/paste_text/paste_text_dlg.h"
#include "dialogs/widgets/path_editor/canvas_dlg.h"
#include "dialogs/widgets/playbar/playbar_dlg.h"
#include "dialogs/widgets/save_as/project_location_dlg.h"
#include "dialogs/widgets/save_as/split_dlg.h"
#include "dialogs/widgets/shapes/shape_dialog.h"
#include "dialogs/widgets/skin_editor/modif_dim2.h"
#include "dialogs/widgets/spare/button_dlg.h"
#include "dialogs/widgets/spare/compress_frame_dlg.h"
#include "dialogs/widgets/text/font_colour_dialog.h"
#include "dialogs/widgets/text/text_field_dialog.h"
#include "dialogs/widgets/text/text_properties_dialog.h"
#include "export/widgets/color_table_dialog.h"
#include "export/widgets/export_avi_dialog.h"
#include "export/widgets/export_gif_dialog.h"
#include "export/widgets/export_swf_dialog.h"
#include "objects/editing_view.h"
#include "objects/s_action.h"
#include "objects/s_button.h"
#include "platform/app_services.h"
#include "shell/group_library.h"
#include "shell/widgets/about_dlg.h"
#include "shell/widgets/cmd_dialog.h"
#include "shell/widgets/group_library/group_library_dlg.h"
#include "shell/widgets/group_library/group_name_dlg.h"
#include "shell/widgets/portfolio/portfolio_dlg.h"
#include "shell/widgets/report_error_dlg.h"
#include "shell/widgets/swf2exe_dlg.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/timeline/frame_label_dlg.h"
#include "views/widgets/timeline/move_to_time_dlg.h"

#include <QWidget>

#include <exception>
#include <optional>

namespace kv {

namespace {

// A capture host that holds the program's defaults and does nothing.
class IdleCaptureHost : public CaptureHost {
public:
    // A default-made Hotkey for whatever role is asked; since setHotkey drops its value, the
    // answer stays the same for the whole life of the host.
    Hotkey hotkey(HotkeyRole) const override { return {}; }
    void setHotkey(HotkeyRole, Hotkey) override { }
    int captureRate() const override { return 10; }
    void setCaptureRate(int) override { }
    void setRecordSound(bool) override { }
    SoundChoice soundChoice() const override { return {}; }
    void setSoundChoice(const SoundChoice&) override { }
    // Reports success without registering anything, so a dialog built over this host leaves the
    // system's hotkeys alone.
    bool RegisterRecordHotkeys() override { return true; }
    void showMainWindow(bool) override { }
    // Answers without asking the system, so what is built does not depend on the machine's sound
    // hardware through this host.
    bool HasSoundDevices() override { return false; }
    void ShowStatus(const std::string&) override { }
    void HideStatus() override { }
};

// Sets the active editing view and timeline strip aside while it lives.
class ProjectSetAside {
public:
    // The initializers read both globals before the body clears them. Clearing first would save
    // two nulls, and the open project would lose its view and strip when the guard ends.
    ProjectSetAside()
        : m_view(CurrentEditingView())
        , m_strip(CurrentTimelineStrip())
    {
        SetCurrentEditingView(nullptr);
        SetCurrentTimelineStrip(nullptr);
    }
    // Runs on normal exit and during the unwinding of an exception alike. It writes back what was
    // saved, so whatever became current meanwhile is replaced.
    ~ProjectSetAside()
    {
        SetCurrentEditingView(m_view);
        SetCurrentTimelineStrip(m_strip);
    }
    // A copy would restore the same pointers a second time, possibly after another view had become
    // current.
    ProjectSetAside(const ProjectSetAside&) = delete;
    ProjectSetAside& operator=(const ProjectSetAside&) = delete;

private:
    // Borrowed, not owned: the view and strip must outlive the guard, or the destructor would make
    // a dangling pointer current.
    EditingView* m_view;
    TimelineStrip* m_strip;
};

// Builds a Dialog from the given arguments and hands it over as a plain QWidget, whose virtual
// destructor lets the owner delete it without knowing the class. The argument types are deduced,
// so empty values have to be written with their type, as in ExportOptions {}; bare braces would
// not compile. The parent is passed like the other arguments, in the place where the constructor
// wants it.
template <class Dialog, class... Args> std::unique_ptr<QWidget> Make(Args&&... args)
{
    return std::make_unique<Dialog>(std::forward<Args>(args)...);
}

} // namespace

// The data the dialogs are built over: empty, and nothing of the user's.
struct HarvestStandIns {
    // Dialogs get references or pointers to these members, not to anything of the open project, so
    // this object has to outlive the dialog built from it.
    glimpser document;
    GroupLibrary groups;
    MouseArrow pointers;
    SAction action;
    IdleCaptureHost host;

    // Built only for the dialogs that edit a button: a new button looks up
    // its default font face, which is no text of the other dialogs.
    SButton& button()
    {
        if (!m_button)
            m_button.emplace(0, 1000);
        return *m_button;
    }

private:
    // Empty until button() is called; entries that never ask for a button leave it so.
    std::optional<SButton> m_button;
};

const std::vector<HarvestedDialog>& HarvestedDialogs()
{
    using S = HarvestStandIns;
    using P = QWidget*;
    // No folder is given where a dialog would list or create files.
    static const std::vector<HarvestedDialog> dialogs {
        // Shell.
        { "CAboutDlg", [](S&, P p) { return Make<CAboutDlg>(QString(), p); } },
        { "CCmdDialog", [](S&, P p) { return Make<CCmdDialog>(p); } },
        { "CEduDlg3",
            [](S&, P p) { return Make<CEduDlg3>(std::filesystem::path(), std::filesystem::path(), p); } },
        { "CEduDlg4", [](S&, P p) { return Make<CEduDlg4>(nullptr, p); } },
        { "CEduDlg5", [](S& s, P p) { return Make<CEduDlg5>(s.groups, p); } },
        { "CReportErrorDlg", [](S&, P p) { return Make<CReportErrorDlg>(p); } },
        { "CSwf2exe", [](S&, P p) { return Make<CSwf2exe>(std::filesystem::path(), p); } },
        // Export.
        { "CColorTableDlg", [](S&, P p) { return Make<CColorTableDlg>(p); } },
        { "CExportAviDlg",
            [](S& s, P p) {
                return Make<CExportAviDlg>(
                    s.document, std::vector<CompressorItem> {}, AviExportOptions {}, -1, p);
            } },
        { "CExportGifDlg", [](S& s, P p) { return Make<CExportGifDlg>(s.document, p); } },
        { "CExportSWFDlg", [](S& s, P p) { return Make<CExportSWFDlg>(s.document, ExportOptions {}, p); } },
        { "CZipbar", [](S&, P p) { return Make<CZipbar>(p); } },
        // Timeline.
        { "CFrameLabelDlg", [](S& s, P p) { return Make<CFrameLabelDlg>(&s.document, p); } },
        { "CMoveToTimeDlg", [](S& s, P p) { return Make<CMoveToTimeDlg>(&s.document, 0, 0, p); } },
        // Object, movie and mouse dialogs.
        { "CActionSheet", [](S& s, P p) { return Make<CActionSheet>(s.action, &s.document, p); } },
        { "CButtonSheet",
            [](S& s, P p) {
                // s.button() makes the button at this moment, inside HarvestDialog, when the
                // current view and strip are already null.
                return Make<CButtonSheet>(s.button(), nullptr, &s.document, ButtonSheetPlaces {}, p);
            } },
        { "CButtonDlg", [](S& s, P p) { return Make<CButtonDlg>(s.button(), nullptr, p); } },
        { "CBKColorDlg", [](S&, P p) { return Make<CBKColorDlg>(BackgroundValues {}, p); } },
        { "CCanvasSizeDlg", [](S& s, P p) { return Make<CCanvasSizeDlg>(s.document, p); } },
        { "CCompressFrameDlg", [](S&, P p) { return Make<CCompressFrameDlg>(p); } },
        { "CGrapDlg", [](S&, P p) { return Make<CGrapDlg>(std::string(), std::string(), p); } },
        { "CImageDlg", [](S&, P p) { return Make<CImageDlg>(ImageDialogValues {}, nullptr, p); } },
        { "CLoadingSetDlg", [](S&, P p) { return Make<CLoadingSetDlg>(LoadingScreenValues {}, p); } },
        { "CMergaDlg", [](S&, P p) { return Make<CMergaDlg>(p); } },
        { "CModifDim2", [](S&, P p) { return Make<CModifDim2>(p); } },
        { "CMousePage2", [](S& s, P p) { return Make<CMousePage2>(&s.document, p); } },
        { "CMousePropDlg", [](S& s, P p) { return Make<CMousePropDlg>(s.document, p); } },
        // The Sound page first, so that both pages are built.
        { "CMouseSheet2",
            [](S& s, P p) {
                // TranslatedQ runs when the entry is built, not when the table is made, so the
                // title is looked up anew on each harvest. The same holds for the other entries
                // that pass a translated title.
                return Make<CMouseSheet2>(TranslatedQ("Mouse"), &s.document, s.pointers,
                    std::filesystem::path(), SoundListFiles {}, 1, p);
            } },
        { "CMouseSheet", [](S&, P p) { return Make<CMouseSheet>(TranslatedQ("Mouse"), p); } },
        { "CMouseSoundDlg",
            [](S&, P p) { return Make<CMouseSoundDlg>(MouseSoundChoice {}, std::filesystem::path(), p); } },
        { "CNote2Dlg", [](S&, P p) { return Make<CNote2Dlg>(p, ColourfulNoteDialogValues {}); } },
        { "CCanvasDlg", [](S&, P p) { return Make<CCanvasDlg>(p); } },
        { "FontColourDialog", [](S&, P p) { return Make<FontColourDialog>(QFont(), uint32_t(0), p); } },
        { "CPasteTextDlg", [](S&, P p) { return Make<CPasteTextDlg>(p); } },
        { "CPlayBarDlg",
            [](S& s, P p) { return Make<CPlayBarDlg>(s.document, CPlayBarDlg::ViewHooks {}, p); } },
        { "CScaleDlg",
            [](S&, P p) {
                // The size needs its type name, because Make cannot deduce a type from bare
                // braces; 640 by 480 merely gives the dialog something other than zero to start
                // from.
                return Make<CScaleDlg>(Size { 640, 480 }, p);
            } },
        { "CSoundDlg",
            [](S&, P p) { return Make<CSoundDlg>(SoundDialogValues {}, SoundDialogPlace {}, p); } },
        { "ShapeDialog",
            [](S&, P p) { return Make<ShapeDialog>(ShapeDialogModel::ForRect(RectDialogValues {}), p); } },
        { "ShapeDialog",
            [](S&, P p) { return Make<ShapeDialog>(ShapeDialogModel::ForLine(LineDialogValues {}), p); } },
        { "ShapeDialog",
            [](S&, P p) {
                // Four entries build ShapeDialog, for a rectangle, a line, an ellipse and a
                // loading bar; the model passed in selects the form. The class name is therefore
                // no unique key of the table, and a search by name that stops at the first hit
                // would miss three of them.
                return Make<ShapeDialog>(ShapeDialogModel::ForEllips(EllipsDialogValues {}), p);
            } },
        { "ShapeDialog",
            [](S&, P p) {
                return Make<ShapeDialog>(ShapeDialogModel::ForLoadingBar(LoadingBarDialogValues {}), p);
            } },
        { "TextFieldDialog", [](S&, P p) { return Make<TextFieldDialog>(TextFieldDialogValues {}, p); } },
        { "TextPropertiesDialog",
            [](S&, P p) { return Make<TextPropertiesDialog>(TextDialogValues {}, p); } },
        { "TextPropertiesDialog",
            [](S&, P p) { return Make<TextPropertiesDialog>(NoteDialogValues {}, p); } },
        // Projects, recording and options.
        { "CSaveAsDlg", [](S&, P p) { return Make<CSaveAsDlg>(p); } },
        { "CSplitDlg", [](S&, P p) { return Make<CSplitDlg>(p); } },
        { "CNewProjectSheet", [](S& s, P p) { return Make<CNewProjectSheet>(s.host, p); } },
        { "CEzConfigDlg", [](S& s, P p) { return Make<CEzConfigDlg>(s.host, p); } },
        { "CGlimpserDlg",
            [](S& s, P p) {
                // Here a real folder is passed, ui2 below the program folder, where other entries
                // pass an empty path. It is asked for when the dialog is built, so the app
                // services must be available by then.
                return Make<CGlimpserDlg>(
                    s.host, RecorderPanelActions {}, appServices().GetProgramFolder() / "ui2", p);
            } },
        { "CSelectWnd", [](S&, P p) { return Make<CSelectWnd>(int(CCaptureButton::kWindowMode), p); } },
        { "CSelectWnd", [](S&, P p) { return Make<CSelectWnd>(int(CCaptureButton::kAreaMode), p); } },
        { "CSelectHotkeyDlg",
            [](S&, P p) { return Make<CSelectHotkeyDlg>(QString(), 0, HotkeyFlags {}, p); } },
        { "CSoundSetDlg", [](S&, P p) { return Make<CSoundSetDlg>(SoundChoice {}, p); } },
        { "CAddinSheet",
            [](S&, P p) { return Make<CAddinSheet>(TranslatedQ("Options"), false, nullptr, p); } },
        { "CAddinMsgDlg", [](S&, P p) { return Make<CAddinMsgDlg>(std::string(), std::string(), p); } },
        { "CAddinMsgDlg2", [](S&, P p) { return Make<CAddinMsgDlg2>(p); } },
    };
    // The vector is static, so callers may keep this reference, and references to its entries,
    // after the call.
    return dialogs;
}

void HarvestDialog(const HarvestedDialog& dialog, QWidget* parent)
{
    const ProjectSetAside aside;
    HarvestStandIns standIns;
    // The pointer owns the window although it also has a parent. Deleting a QWidget takes it out
    // of its parent's children, so the parent does not delete it again.
    const std::unique_ptr<QWidget> window = dialog.make(standIns, parent);
    // Nothing is returned: the texts are collected inside the translation helper as a side effect
    // of this call and of the building before it.
    TranslateWindow(window.get());
}

void HarvestDialogTexts(QWidget* parent)
{
    for (const HarvestedDialog& dialog : HarvestedDialogs()) {
        // A dialog that cannot be built is left out; the others still give
        // their texts.
        try {
            // When this throws, the unwinding has restored the view and strip before the handler
            // is entered, so the next entry starts from the same state. Exceptions not derived
            // from std::exception are not caught here and end the loop.
            HarvestDialog(dialog, parent);
        } catch (const std::exception&) {
        }
    }
}

} // namespace kv
