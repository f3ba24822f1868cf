/*
 * Lets the user pick a window or draw an area with an embedded selection tool, and holds back OK
 * in window mode until the pick is usable. The tool reports each picked window through a callback
 * that stores it in m_picked; the area stays in the tool and is read from there on request.
 */
#include "dialogs/widgets/capture/select_wnd.h"

#include "dialogs/capture/capture_choices.h"
#include "dialogs/widgets/capture/capture_button.h"
#include "dialogs/widgets/message_box.h"
#include "platform/app_services.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

CSelectWnd::CSelectWnd(int toolMode, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CSelectWnd"));
    setWindowTitle(TranslatedQ("Select an area"));
    auto* layout = new QGridLayout(this);
    const bool window = toolMode == CCaptureButton::kWindowMode;
    m_instruction = new QLabel(TranslatedQ(CaptureInstruction(window ? kCaptureWindow : kCaptureArea)), this);
    layout->addWidget(m_instruction, 0, 0);
    CCaptureButton::Callbacks callbacks;
    callbacks.windowPicked = [this](ScreenWindowId w) { m_picked = w; };
    // Asked for at call time, so the tool gets the dialog's frame where it stands now, even after
    // the user has moved it.
    callbacks.excluded = [this] { return frameGeometry(); };
    m_tool = new CCaptureButton(callbacks, this);
    m_tool->SetMode(window ? CCaptureButton::kWindowMode : CCaptureButton::kAreaMode);
    layout->addWidget(m_tool, 0, 1, Qt::AlignTop);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(TranslatedQ("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(TranslatedQ("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectWnd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectWnd::reject);
    layout->addWidget(buttons, 1, 0, 1, 2);
}

std::array<int, 4> CSelectWnd::area() const
{
    return m_tool->lastArea();
}

void CSelectWnd::accept()
{
    if (m_tool->mode() == CCaptureButton::kWindowMode) {
        ScreenWindows* windows = m_tool->screenWindows();
        // A picked window may have closed since the pick, so its existence is checked at OK. On
        // failure the dialog stays open for another pick.
        if (!m_picked || !windows || !windows->Exists(m_picked)) {
            ShowMessageBox(this, "Please select a window", MB_OK);
            return;
        }
    }
    QDialog::accept();
}

} // namespace kv
