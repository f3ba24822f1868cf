// The main toolbar's colour and line-width buttons: their commands give the
// focused object the button's colour with its alpha, or the chosen width; the
// transparency slider changes the focused object's alpha while it moves; and
// the buttons show the colours of the object that has the focus.
#include "objects/shap.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/toolbar/colour_popup_layout.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/toolbar/colour_menu_button.h"
#include "shell/widgets/toolbar/line_type_button.h"
#include "views/widgets/cam_view.h"

#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace kv {

namespace {

enum : int {
    ID_LINE_COLOUR = 32818,
    ID_FILL_COLOUR = 32819,
    ID_TEXT_COLOUR = 32820,
    ID_LINE_WIDTH = 32821,
    kAlignBar = 137,
};

CCamView* FocusView(CMainFrame& frame)
{
    CCamView* view = frame.activeView();
    return view && view->GetDocument() && view->GetFocusObject() ? view : nullptr;
}

void ApplyColour(CMainFrame& frame, int id)
{
    CCamView* view = FocusView(frame);
    const CBCGColorMenuButton* button = frame.commandUi().colourButton(id);
    // A button that holds no colour yet has nothing to give.
    if (!view || !button || button->colour() == kNoColour)
        return;
    const uint32_t value = ObjectColourValue(uint32_t(button->colour()), button->GetAlpha());
    ObjectEditor& editor = view->editor();
    if (id == ID_FILL_COLOUR)
        editor.SetFocusFillColor(value);
    else if (id == ID_LINE_COLOUR)
        editor.SetFocusLineColor(value);
    else
        editor.SetFocusTextColor(value);
}

void ApplyAlpha(CMainFrame& frame, int id, int alpha)
{
    CCamView* view = FocusView(frame);
    if (!view)
        return;
    ObjectEditor& editor = view->editor();
    if (id == ID_FILL_COLOUR)
        editor.SetFocusFillAlpha(alpha);
    else if (id == ID_LINE_COLOUR)
        editor.SetFocusLineAlpha(alpha);
    else if (id == ID_TEXT_COLOUR)
        editor.SetFocusTextAlpha(alpha);
    view->viewport()->repaint();
}

} // namespace

void UpdateColorButtons(CMainFrame& frame, const Shap& object)
{
    const std::pair<int, uint32_t> values[] = { { ID_FILL_COLOUR, object.fillColor },
        { ID_LINE_COLOUR, object.lineColor }, { ID_TEXT_COLOUR, object.textColor } };
    for (auto [id, value] : values)
        if (CBCGColorMenuButton* button = frame.commandUi().colourButton(id)) {
            button->SetColor(value >> 8, true);
            button->SetAlpha(uint8_t(value & 0xFF));
        }
}

void InstallToolbarCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    for (int id : { ID_LINE_COLOUR, ID_FILL_COLOUR, ID_TEXT_COLOUR })
        table.SetHandler(id, [f, id] { ApplyColour(*f, id); });
    table.SetHandler(ID_LINE_WIDTH, [f] {
        CCamView* view = FocusView(*f);
        if (const CBCGLineTypeMenuButton* button = f->commandUi().lineWidthButton(); view && button)
            view->editor().SetFocusLineWidth(button->GetLineWidth());
    });
    frame.commandUi().SetAlphaPickedHandler([f](int id, int alpha) { ApplyAlpha(*f, id, alpha); });

    // The colour buttons follow the focused object, and the align toolbar
    // shows while objects are multi-selected.
    auto* follow = new QTimer(f);
    auto last = std::make_shared<uint64_t>(0);
    QObject::connect(follow, &QTimer::timeout, f, [f, last] {
        CCamView* view = f->activeView();
        if (QToolBar* align = f->toolBar(kAlignBar)) {
            const bool show = view && view->HasMultiSelection();
            if (align->isHidden() == show)
                align->setVisible(show);
        }
        const Shap* focus = view ? view->GetFocusObject() : nullptr;
        const uint64_t id = focus ? focus->objectId() : 0;
        if (id == *last)
            return;
        *last = id;
        if (focus)
            UpdateColorButtons(*f, *focus);
    });
    follow->start(200);
}

} // namespace kv
