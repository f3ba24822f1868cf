/*
 * Draws the recorder panel and turns its clicks into calls. LoadRecorderFaces joins the four
 * pictures of a button into one strip, and RecorderFaceButton picks a slice of it by its state
 * each time it paints. The panel makes its buttons in the order of the Button enum, so the loop
 * index serves as picture number, tip and the value that Clicked switches on.
 */
#include "dialogs/widgets/capture/glimpser_dlg.h"

#include "core/util/msglog.h"
#include "dialogs/widgets/capture/ez_config_dlg.h"
#include "platform/app_services.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kv {

QImage LoadRecorderFaces(const std::filesystem::path& folder, int n)
{
    using B = RecorderFaceButton;
    QImage faces(4 * B::kWidth, B::kHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the strip is cleared before drawing; a face that
    // fails to load then stays transparent.
    faces.fill(Qt::transparent);
    QPainter painter(&faces);
    // The order must match the offsets in faceOffset(): U at 0, D at 39, F at 78 and X at 117.
    const char states[] = { 'U', 'D', 'F', 'X' };
    for (int k = 0; k < 4; ++k) {
        const std::filesystem::path path = folder / (std::to_string(n) + states[k] + ".bmp");
        const QImage face(QString::fromStdString(path.string()));
        if (face.isNull()) {
            msglog_add("recorder panel: no button face %s\n", path.c_str());
            continue;
        }
        // A picture larger than 39 × 40 is cropped to its top left part. A smaller one is
        // stretched to fill the place: one 30 wide is drawn 39 wide.
        painter.drawImage(QRect(k * B::kWidth, 0, B::kWidth, B::kHeight), face,
            QRect(0, 0, std::min(face.width(), B::kWidth), std::min(face.height(), B::kHeight)));
    }
    return faces;
}

RecorderFaceButton::RecorderFaceButton(QImage faces, QWidget* parent)
    : QAbstractButton(parent)
    , m_faces(std::move(faces))
{
    setFixedSize(kWidth, kHeight);
}

// The order of the tests decides when states overlap: disabled comes before pressed, and pressed
// before focus, so a focused button held down gives 39 and not 78.
int RecorderFaceButton::faceOffset() const
{
    if (!isEnabled())
        return 3 * kWidth;
    if (isDown())
        return kWidth;
    if (hasFocus())
        return 2 * kWidth;
    return 0;
}

void RecorderFaceButton::paintEvent(QPaintEvent*)
{
    QPainter(this).drawImage(QPoint(0, 0), m_faces, QRect(faceOffset(), 0, kWidth, kHeight));
}

CGlimpserDlg::CGlimpserDlg(CaptureHost& host, RecorderPanelActions actions,
    const std::filesystem::path& programFolder, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("CGlimpserDlg"));
    setWindowTitle(TranslatedQ("Glimpser"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // In the order of the Button enum. Pictures count from 1, so kConfig (0) takes "1U.bmp" and
    // its companions.
    const char* const tips[kButtonCount] = { "Config", "Record", "Play", "Stop", "Pause", "Help", "Exit" };
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new RecorderFaceButton(LoadRecorderFaces(programFolder / "ui2", i + 1), this);
        // The untranslated word, so that finding a button by name does not depend on the language.
        button->setObjectName(QString::fromLatin1(tips[i]));
        button->setToolTip(TranslatedQ(tips[i]));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Clicked(Button(i)); });
        layout->addWidget(button);
        m_buttons[size_t(i)] = button;
    }
    // Holds the panel at the size its buttons need, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CGlimpserDlg::Clicked(Button which)
{
    // An action may be left empty, and calling an empty std::function throws, so each one is
    // tested first.
    auto post = [this](int command) {
        if (m_actions.postCommand)
            m_actions.postCommand(command);
    };
    switch (which) {
    case kConfig: {
        // Runs modally and stores its own choices on OK, so the result is not needed here.
        CEzConfigDlg dialog(m_host, this);
        dialog.exec();
        break;
    }
    case kRecord:
        post(kPanelRecordCommand);
        break;
    case kPlay:
        break;
    case kStop:
        if (m_actions.stop)
            m_actions.stop();
        break;
    case kPause:
        if (m_actions.pause)
            m_actions.pause();
        break;
    case kHelp:
        post(kPanelHelpCommand);
        break;
    case kExit:
        post(kPanelExitCommand);
        break;
    case kButtonCount:
        break;
    }
}

} // namespace kv
