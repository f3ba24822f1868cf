// Every property dialog, sheet and small dialog of this layer, opened with
// ordinary values, shows all its controls whole: none outside the box that
// holds it, none covering another, no label or check box narrower than its
// text, and no window larger than the screen. Each one's picture is kept in
// the build's "shots" folder as layout_<name>.png.
#include "dialog_boxes_fixture.h"
#include "dialog_shots.h"
#include "dialogs/widgets/canvas_size/scale_dlg.h"
#include "dialogs/widgets/capture/hotkey_edit.h"
#include "dialogs/widgets/capture/sound_set_dlg.h"
#include "dialogs/widgets/image_sound/image_dialog.h"
#include "dialogs/widgets/image_sound/sound_dialog.h"
#include "dialogs/widgets/merge/merga_dlg.h"
#include "dialogs/widgets/movie_props/bk_color_dlg.h"
#include "dialogs/widgets/movie_props/grap_dlg.h"
#include "dialogs/widgets/movie_props/loading_set_dlg.h"
#include "dialogs/widgets/note2/note2_dlg.h"
#include "dialogs/widgets/paste_text/paste_text_dlg.h"
#include "dialogs/widgets/path_editor/canvas_dlg.h"
#include "dialogs/widgets/save_as/project_location_dlg.h"
#include "dialogs/widgets/save_as/split_dlg.h"
#include "dialogs/widgets/shapes/shape_dialog.h"
#include "dialogs/widgets/text/text_field_dialog.h"
#include "dialogs/widgets/text/text_properties_dialog.h"
#include "support/widget_layout_boxes.h"

#include <functional>
#include <memory>

namespace kv {
namespace {

using kvtest::DialogBoxesTest;

// One dialog to check. The factory runs only when the loop reaches its row, so a dialog is built,
// measured and destroyed before the next one exists.
struct DialogCase {
    // Goes into the failure trace and the picture's file name, so it has to differ from row to
    // row; a repeated name would overwrite the earlier picture.
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Builds a factory for a dialog whose constructor takes copyable values. T is given and A is
// deduced: Make<CCanvasDlg>(nullptr) passes a std::nullptr_t on, and Make<CSplitDlg>() calls the
// constructor with no arguments.
template <class T, class... A> std::function<std::unique_ptr<QWidget>()> Make(A... args)
{
    // The capture is by copy because the parameters are gone by the time the factory runs. The
    // copies are const inside the lambda, so T's constructor must accept const values.
    return [=] { return std::unique_ptr<QWidget>(new T(args...)); };
}

class DialogLayoutTest : public DialogBoxesTest { };

TEST_F(DialogLayoutTest, EveryDialogShowsItsControlsWhole)
{
    TextDialogValues text;
    text.text = "Text";
    text.font = LogFont::pointFont(120, "Arial");
    NoteDialogValues note;
    note.text = "Note";
    note.font = LogFont::pointFont(120, "Arial");
    ColourfulNoteDialogValues colourfulNote;
    RectDialogValues rect;
    LineDialogValues line;
    ImageDialogValues image;
    SoundDialogValues sound;
    // The rows with a lambda of their own capture the values above by reference, which holds
    // because the table is used only within this function.
    const DialogCase cases[] = {
        { "text_box", Make<TextPropertiesDialog>(text) },
        { "note", Make<TextPropertiesDialog>(note) },
        { "colourful_note", [&] { return std::unique_ptr<QWidget>(new CNote2Dlg(nullptr, colourfulNote)); } },
        { "text_field", Make<TextFieldDialog>(TextFieldDialogValues {}) },
        { "rectangle",
            [&] { return std::unique_ptr<QWidget>(new ShapeDialog(ShapeDialogModel::ForRect(rect))); } },
        { "line",
            [&] { return std::unique_ptr<QWidget>(new ShapeDialog(ShapeDialogModel::ForLine(line))); } },
        { "image", [&] { return std::unique_ptr<QWidget>(new CImageDlg(image, nullptr)); } },
        { "sound", [&] { return std::unique_ptr<QWidget>(new CSoundDlg(sound, SoundDialogPlace {})); } },
        { "paste_text", Make<CPasteTextDlg>() },
        { "movie_size", Make<CScaleDlg>(Size { 640, 480 }) },
        { "document_properties", Make<CGrapDlg>(std::string("Author"), std::string("Description")) },
        { "background", Make<CBKColorDlg>(BackgroundValues {}) },
        { "loading_screen", Make<CLoadingSetDlg>(LoadingScreenValues {}) },
        { "save_as", Make<CSaveAsDlg>() },
        { "split", Make<CSplitDlg>() },
        { "merge", Make<CMergaDlg>() },
        { "path_editor", Make<CCanvasDlg>(nullptr) },
        { "sound_setup", Make<CSoundSetDlg>(SoundChoice {}) },
        { "hotkey",
            Make<CSelectHotkeyDlg>(
                QString("Press the key combination that will start and stop video capture"), 0,
                HotkeyFlags {}) },
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> dialog = c.make();
        // Measuring comes after show(), since Qt settles the layout and the visibility of child
        // widgets when the window is shown.
        dialog->show();
        const std::vector<std::string> faults = kvtest::WidgetLayoutFaults(*dialog);
        // The faults of one dialog are joined into one message, so a single failure lists them
        // all.
        std::string all;
        for (const std::string& fault : faults)
            all += "\n  " + fault;
        // An EXPECT rather than an ASSERT: after a failure the picture is still saved and the
        // remaining dialogs are still checked.
        EXPECT_TRUE(faults.empty()) << all;
        kvtest::SaveShot(*dialog, std::string("layout_") + c.name);
    }
}

} // namespace
} // namespace kv
