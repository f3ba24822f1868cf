/*
 * Builds the path editor's dialog in the constructor: two mode buttons, the framed canvas and a
 * Close button. A click on a mode button goes straight to the editor inside the canvas window, so
 * the dialog keeps no mode of its own. RunPathEditor holds the dialog on the stack and returns
 * once it is closed.
 */
#include "dialogs/widgets/path_editor/canvas_dlg.h"

#include "dialogs/widgets/path_editor/canvas_wnd.h"
#include "platform/app_services.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kCanvasWidth = 480;
constexpr int kCanvasHeight = 320;

} // namespace

CCanvasDlg::CCanvasDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(TranslatedQ("Path Editor"));

    auto* modes = new QButtonGroup(this);
    auto mode = [&](const char* text, const char* name, int editorMode) {
        auto* b = new QPushButton(TranslatedQ(text), this);
        b->setObjectName(name);
        b->setCheckable(true);
        // A push button in a dialog is an auto-default button otherwise, and Enter could then
        // click it.
        b->setAutoDefault(false);
        // The group is exclusive by default, so checking one mode unchecks the other.
        modes->addButton(b);
        // m_canvas is read when the click arrives, not here, which lets the buttons be made before
        // the canvas exists.
        connect(
            b, &QPushButton::clicked, this, [this, editorMode] { m_canvas->editor().SetMode(editorMode); });
        return b;
    };
    m_edit = mode("&Edit", "edit", ShapEditor::EditMode);
    m_draw = mode("&Draw", "draw", ShapEditor::DrawMode);
    // This sends no clicked signal, so SetMode is not called: the checked button has to match the
    // mode the editor starts in.
    m_edit->setChecked(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_edit);
    buttons->addWidget(m_draw);
    buttons->addStretch(1);

    // A thin frame round the canvas shows where its white area ends.
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setObjectName("canvasFrame");
    m_canvas = new CCanvasWnd(frame);
    m_canvas->setObjectName("canvas");
    m_canvas->setFixedSize(kCanvasWidth, kCanvasHeight);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(1, 1, 1, 1);
    inFrame->addWidget(m_canvas);

    auto* close = new QPushButton(TranslatedQ("Close"), this);
    close->setObjectName("close");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(frame);
    layout->addLayout(foot);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void RunPathEditor(QWidget* parent)
{
    CCanvasDlg dialog(parent);
    dialog.exec();
}

} // namespace kv
